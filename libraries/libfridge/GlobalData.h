// The fridge's limits that a reconfiguration may change while it runs: the
// most mails waiting and the most reprocessed at once. Read by the fridge's
// fibers, set from the reconfiguring thread, under one mutex.
#pragma once

#include "libthread/Mutex.h"

#include <cstdint>

namespace tamrix {
namespace fridge {

class GlobalData {
public:
    GlobalData(std::uint32_t maxFrozenMails, std::uint32_t maxActive);

    std::uint32_t maxFrozenMails() const;
    std::uint32_t maxActive() const;
    void reconfigure(std::uint32_t maxFrozenMails, std::uint32_t maxActive);

private:
    mutable thread::Mutex m_mutex;
    std::uint32_t m_maxFrozenMails; // guarded by m_mutex
    std::uint32_t m_maxActive;      // guarded by m_mutex
};

} // namespace fridge
} // namespace tamrix
