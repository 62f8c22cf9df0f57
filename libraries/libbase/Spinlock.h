// A lock over one 32-bit word for very short critical sections (a few
// instructions), usable as a static object from static initialisation on.
// Waiting threads spin with a pause instruction and, after a while, yield
// the processor instead of burning it. Unlocking a lock that is not locked
// is an assertion failure. Not recursive.
#pragma once

#include <atomic>
#include <cstdint>

namespace tamrix {
namespace base {

class Spinlock {
public:
    static constexpr int32_t SPINLOCK_LOCKED = -1;
    static constexpr int32_t SPINLOCK_UNLOCKED = 0;

    constexpr Spinlock() : m_lock(SPINLOCK_UNLOCKED) {}
    Spinlock(const Spinlock&) = delete;
    Spinlock& operator=(const Spinlock&) = delete;

    void lock();
    void unlock();

private:
    std::atomic<int32_t> m_lock;
};

} // namespace base
} // namespace tamrix
