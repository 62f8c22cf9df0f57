// Why a parked fiber was let go on, and with what: the reason, and for an
// I/O wake-up the waitables that became ready, each with the directions it
// is ready for (empty for an error or hang-up condition), and their count.
// A plain value; never fails.
#pragma once

#include "libnet/Select.h"

#include <cstdint>

namespace tamrix {
namespace scheduler {

enum WakeupReason {
    REASON_NONE = 0,      // not woken (the default)
    REASON_SIGNALED = 1,  // signal or wakeupAsync named the fiber
    REASON_EVENT = 2,     // one of the fiber's waitables became ready
    REASON_TIMEOUT = 3    // the fiber's timer expired (also how a new fiber starts)
};

class WakeupState {
public:
    WakeupState();
    explicit WakeupState(WakeupReason reason);

    void swap(WakeupState& other);

    WakeupReason reason;
    // The number of waitables entered into events.
    std::uint64_t count;
    net::WaitableMap events;
};

} // namespace scheduler
} // namespace tamrix
