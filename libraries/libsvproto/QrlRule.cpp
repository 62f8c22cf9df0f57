/*
 * Registers a rule's identifier and its condition list, with no limits. Tags belong to a class's
 * own registry, so 1107 also serves QrlRevision.
 */
#include "libsvproto/QrlRule.h"

namespace tamrix {
namespace svproto {

QrlRule::QrlRule() = default;

QrlRule::~QrlRule() = default;

void QrlRule::enregisterAll()
{
    enregister(1107, id);
    enregister(1108, conditions);
}

} // namespace svproto
} // namespace tamrix
