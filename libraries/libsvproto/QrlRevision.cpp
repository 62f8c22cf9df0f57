/*
 * Registers a revision's members. 1114 is registered before 1107 but follows it in the registry's
 * tag order.
 */
#include "libsvproto/QrlRevision.h"

namespace tamrix {
namespace svproto {

QrlRevision::QrlRevision() = default;

QrlRevision::~QrlRevision() = default;

void QrlRevision::enregisterAll()
{
    enregister(1100, revision);
    enregister(1114, time);
    enregister(1107, ruleIds);
}

} // namespace svproto
} // namespace tamrix
