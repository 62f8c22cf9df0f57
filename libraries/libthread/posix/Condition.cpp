/*
 * Binds a POSIX condition variable to the pthread mutex inside a thread::Mutex, so each wait gives
 * up and retakes that very mutex. The caller must hold the mutex when calling wait(). A failing
 * call is an assertion failure.
 */
#include "libthread/Condition.h"

#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libthread/posix/MutexImplementation.h"

#include <cerrno>
#include <cmath>
#include <ctime>
#include <pthread.h>

namespace tamrix {
namespace thread {

struct Condition::Implementation {
    explicit Implementation(pthread_mutex_t* mtx)
        : mutex(mtx)
    {
        TAMRIX_ASSERT(mtx != 0);
        TAMRIX_EXPECT(pthread_cond_init(&condition, 0) == 0);
    }

    ~Implementation()
    {
        try {
            TAMRIX_EXPECT(pthread_cond_destroy(&condition) == 0);
        } catch (...) {
            // A destructor cannot report it.
        }
    }

    Implementation(const Implementation&) = delete;
    Implementation& operator=(const Implementation&) = delete;

    pthread_cond_t condition;
    pthread_mutex_t* mutex;
};

// A Mutex without an implementation passes null, which the Implementation constructor rejects.
Condition::Condition(Mutex& mutex)
    : m_impl(new Implementation(mutex.m_impl.empty() ? 0 : &mutex.m_impl->mutex))
{
}

Condition::~Condition() = default;

void Condition::wait()
{
    // POSIX allows spurious wake-ups, so a return does not prove a signal and callers recheck
    // their condition.
    TAMRIX_EXPECT(pthread_cond_wait(&m_impl->condition, m_impl->mutex) == 0);
}

bool Condition::wait(const base::Timeout& timeout)
{
    // The deadline is absolute on the real-time clock, the condition's
    // default clock.
    base::Timestamp deadline = base::Timestamp::now() + timeout;
    double whole = 0.0;
    // The deadline is split into whole seconds and nanoseconds, e.g. 12.25 s gives tv_sec 12 and
    // tv_nsec 250000000.
    double fraction = std::modf(deadline.seconds(), &whole);
    struct timespec until;
    until.tv_sec = static_cast<time_t>(whole);
    until.tv_nsec = static_cast<long>(fraction * 1000000000.0);
    int rv = pthread_cond_timedwait(&m_impl->condition, m_impl->mutex, &until);
    if (rv == 0)
        return true;
    if (rv == ETIMEDOUT)
        return false;
    // Any result other than success or a timeout is an assertion failure.
    TAMRIX_ASSERT(rv == 0 || rv == ETIMEDOUT);
    return false;
}

void Condition::signal()
{
    TAMRIX_EXPECT(pthread_cond_signal(&m_impl->condition) == 0);
}

void Condition::broadcast()
{
    TAMRIX_EXPECT(pthread_cond_broadcast(&m_impl->condition) == 0);
}

} // namespace thread
} // namespace tamrix
