/*
 * Registers the expression and its replacement text, each bounded at 8192 bytes, as a nested
 * record with no type code.
 */
#include "libsvproto/LinkTransform.h"

namespace tamrix {
namespace svproto {

LinkTransform::LinkTransform() = default;

LinkTransform::~LinkTransform() = default;

void LinkTransform::enregisterAll()
{
    enregister(1127, expression, 8192);
    enregister(1128, replacement, 8192);
}

} // namespace svproto
} // namespace tamrix
