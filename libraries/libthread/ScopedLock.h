// Holds one key of a thread::ScopedMutex locked for its lifetime: locks in
// the constructor, unlocks in the destructor. Handed out in a
// base::SharedPtr (base::make_shared), the key stays locked until the last
// copy is gone. The ScopedMutex must outlive the lock.
#pragma once

#include "libthread/ScopedMutex.h"

namespace tamrix {
namespace thread {

template <class K>
class ScopedLock {
public:
    ScopedLock(ScopedMutex<K>& mutex, const K& key)
        : m_mutex(&mutex), m_key(key)
    {
        m_mutex->lock(m_key);
    }

    ~ScopedLock()
    {
        try {
            m_mutex->unlock(m_key);
        } catch (...) {
            // A destructor cannot report it.
        }
    }

    ScopedLock(const ScopedLock&) = delete;
    ScopedLock& operator=(const ScopedLock&) = delete;

private:
    ScopedMutex<K>* m_mutex;
    K m_key;
};

} // namespace thread
} // namespace tamrix
