#include "libbase/Spinlock.h"

#include "libdebug/Assert.h"

#include <sched.h>

namespace tamrix {
namespace base {

namespace {

// Spins with the pause hint before the waiter starts yielding its time slice.
constexpr unsigned int SPINS_BEFORE_YIELD = 64;

inline void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield" ::: "memory");
#endif
}

} // namespace

void Spinlock::lock()
{
    unsigned int spins = 0;
    while (m_lock.exchange(SPINLOCK_LOCKED, std::memory_order_acquire) == SPINLOCK_LOCKED) {
        // Wait on a plain read so that waiters do not keep stealing the
        // cache line from the holder.
        do {
            if (spins < SPINS_BEFORE_YIELD) {
                ++spins;
                relax();
            } else {
                sched_yield();
            }
        } while (m_lock.load(std::memory_order_relaxed) == SPINLOCK_LOCKED);
    }
}

void Spinlock::unlock()
{
    if (m_lock.exchange(SPINLOCK_UNLOCKED, std::memory_order_release) != SPINLOCK_LOCKED)
        debug::fail(__FILE__, __LINE__, "Expectation '%s' failed",
                    "atomic::exchange(m_lock, SPINLOCK_UNLOCKED) == SPINLOCK_LOCKED");
}

} // namespace base
} // namespace tamrix
