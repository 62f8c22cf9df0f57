/*
 * Backs thread::SharedMutex with a POSIX read-write lock with default attributes. Every failing
 * call is an assertion failure.
 */
#include "libthread/SharedMutex.h"

#include "libdebug/Assert.h"

#include <pthread.h>

namespace tamrix {
namespace thread {

struct SharedMutex::Implementation {
    Implementation()
    {
        TAMRIX_EXPECT(pthread_rwlock_init(&lock, 0) == 0);
    }

    ~Implementation()
    {
        try {
            TAMRIX_EXPECT(pthread_rwlock_destroy(&lock) == 0);
        } catch (...) {
            // A destructor cannot report it.
        }
    }

    Implementation(const Implementation&) = delete;
    Implementation& operator=(const Implementation&) = delete;

    pthread_rwlock_t lock;
};

SharedMutex::SharedMutex()
    : m_impl(new Implementation)
{
}

SharedMutex::~SharedMutex() = default;

void SharedMutex::lock(LockMode mode)
{
    // LOCK_SHARED takes a read lock that many threads may hold together. Any other mode takes the
    // write lock, which excludes readers and other writers.
    if (mode == LOCK_SHARED)
        TAMRIX_EXPECT(pthread_rwlock_rdlock(&m_impl->lock) == 0);
    else
        TAMRIX_EXPECT(pthread_rwlock_wrlock(&m_impl->lock) == 0);
}

// One call releases either kind, since the lock itself tracks which kind the calling thread holds.
void SharedMutex::unlock()
{
    TAMRIX_EXPECT(pthread_rwlock_unlock(&m_impl->lock) == 0);
}

} // namespace thread
} // namespace tamrix
