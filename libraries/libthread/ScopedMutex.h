// A table of mutexes, one per key, made on first use and dropped again when
// the last holder unlocks while nobody waits for the key. Given keys (any
// ordered, copyable type); lock(key) blocks until the key is free. The table
// is locked only for map operations, never while waiting for a key.
// Unlocking a key that is not in the table is an assertion failure.
#pragma once

#include "libbase/SharedPtr.h"
#include "libdebug/Assert.h"
#include "libthread/Mutex.h"

#include <cstddef>
#include <map>
#include <mutex>

namespace tamrix {
namespace thread {

template <class K>
class ScopedMutex {
public:
    ScopedMutex() = default;
    ScopedMutex(const ScopedMutex&) = delete;
    ScopedMutex& operator=(const ScopedMutex&) = delete;

    void lock(const K& key)
    {
        base::SharedPtr<Mutex> mutex;
        {
            std::lock_guard<Mutex> guard(m_mutex);
            typename Table::iterator it = m_mutexes.find(key);
            if (it == m_mutexes.end())
                it = m_mutexes.insert(std::make_pair(key, base::make_shared<Mutex>())).first;
            mutex = it->second;
        }
        // Our copy keeps the entry from being erased while we wait.
        mutex->lock();
    }

    void unlock(const K& key)
    {
        std::lock_guard<Mutex> guard(m_mutex);
        typename Table::iterator it = m_mutexes.find(key);
        TAMRIX_ASSERT(it != m_mutexes.end());
        base::SharedPtr<Mutex> mutex = it->second;
        // The table's entry and our copy: no other thread holds or waits.
        bool unused = mutex.useCount() == 2;
        mutex->unlock();
        if (unused)
            m_mutexes.erase(it);
    }

    // The number of keys that are locked or waited for.
    std::size_t size() const
    {
        std::lock_guard<Mutex> guard(m_mutex);
        return m_mutexes.size();
    }

private:
    typedef std::map<K, base::SharedPtr<Mutex>> Table;

    Table m_mutexes;
    mutable Mutex m_mutex;
};

} // namespace thread
} // namespace tamrix
