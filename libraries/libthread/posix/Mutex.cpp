/*
 * Backs thread::Mutex with a pthread mutex with default attributes. Failures of init, lock and
 * unlock are assertion failures.
 */
#include "libthread/Mutex.h"

#include "libdebug/Assert.h"
#include "libthread/posix/MutexImplementation.h"

namespace tamrix {
namespace thread {

Mutex::Implementation::Implementation()
{
    int rv = pthread_mutex_init(&mutex, 0);
    TAMRIX_ASSERT(rv == 0);
}

Mutex::Implementation::~Implementation()
{
    // The result is taken outside the try, and only the check runs inside it, so a failing
    // assertion never leaves the destructor.
    int rv = pthread_mutex_destroy(&mutex);
    try {
        TAMRIX_ASSERT(rv == 0);
    } catch (...) {
        // A destructor cannot report it.
    }
}

Mutex::Mutex()
    : m_impl(new Implementation)
{
}

Mutex::~Mutex() = default;

void Mutex::lock()
{
    TAMRIX_EXPECT(pthread_mutex_lock(&m_impl->mutex) == 0);
}

void Mutex::unlock()
{
    TAMRIX_EXPECT(pthread_mutex_unlock(&m_impl->mutex) == 0);
}

} // namespace thread
} // namespace tamrix
