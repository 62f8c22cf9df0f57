/*
 * Wraps a POSIX thread-specific data key: each thread sees its own value, null until it sets one.
 * The cleanup given at construction runs on a thread's non-null value when that thread ends.
 */
#include "libthread/Key.h"

#include "libdebug/Assert.h"

#include <pthread.h>

namespace tamrix {
namespace thread {
namespace tls {

struct Key::Implementation {
    explicit Implementation(Cleanup dtor)
    {
        TAMRIX_EXPECT(pthread_key_create(&key, dtor) == 0);
    }

    ~Implementation()
    {
        try {
            // Deleting the key runs no cleanup for values that threads still hold.
            TAMRIX_EXPECT(pthread_key_delete(key) == 0);
        } catch (...) {
            // A destructor cannot report it.
        }
    }

    Implementation(const Implementation&) = delete;
    Implementation& operator=(const Implementation&) = delete;

    pthread_key_t key;
};

Key::Key(Cleanup dtor)
    : m_impl(new Implementation(dtor))
{
}

Key::~Key() = default;

void* Key::get() const
{
    return pthread_getspecific(m_impl->key);
}

void Key::set(const void* value)
{
    TAMRIX_EXPECT(pthread_setspecific(m_impl->key, value) == 0);
}

// A cleanup that leaves the value alone.
void Key::cleanup(void*)
{
}

} // namespace tls
} // namespace thread
} // namespace tamrix
