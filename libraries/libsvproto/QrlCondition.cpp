/*
 * Registers a condition's three members. 1105 is registered after 1106, yet it still comes first
 * in the registry's tag order.
 */
#include "libsvproto/QrlCondition.h"

namespace tamrix {
namespace svproto {

QrlCondition::QrlCondition() = default;

QrlCondition::~QrlCondition() = default;

void QrlCondition::enregisterAll()
{
    enregister(1104, type);
    enregister(1106, parameters);
    enregister(1105, negated);
}

} // namespace svproto
} // namespace tamrix
