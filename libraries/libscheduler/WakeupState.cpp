/*
 * Builds wake-up records that hold no ready waitables, and exchanges two records member by member.
 */
#include "libscheduler/WakeupState.h"

#include <utility>

namespace tamrix {
namespace scheduler {

// count is 0 to match the empty events map.
WakeupState::WakeupState() : reason(REASON_NONE), count(0)
{
}

WakeupState::WakeupState(WakeupReason reason) : reason(reason), count(0)
{
}

void WakeupState::swap(WakeupState& other)
{
    std::swap(reason, other.reason);
    std::swap(count, other.count);
    events.swap(other.events);
}

} // namespace scheduler
} // namespace tamrix
