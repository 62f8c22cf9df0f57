/*
 * Registers the link pattern's fields. Only the two expressions carry a bound here, 8192 bytes
 * each; the window sizes and the transform list have none.
 */
#include "libsvproto/LinkPattern.h"

namespace tamrix {
namespace svproto {

LinkPattern::LinkPattern() = default;

LinkPattern::~LinkPattern() = default;

void LinkPattern::enregisterAll()
{
    enregister(1120, type);
    enregister(1121, pattern, 8192);
    enregister(1123, trigger, 8192);
    enregister(1124, before);
    enregister(1125, after);
    enregister(1126, transforms);
}

} // namespace svproto
} // namespace tamrix
