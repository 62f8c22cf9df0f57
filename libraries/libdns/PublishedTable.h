// The slot of one process-wide, read-only table of the resolver (its
// configuration, the hosts table, the host aliases): empty until the first
// load, then holding the table that readers copy a shared pointer to. A
// first load fills the table while holding the slot exclusively, so that
// concurrent first readers wait for it filled; a reload fills a private
// table without the lock and only exchanges the pointer under it. A table
// is never changed once installed; the one replaced lives on with its last
// holder. Given the function that fills a fresh table (T::init) and, per
// table, what a failure of it means; the slot itself fails only where that
// function does.
#pragma once

#include "libbase/SharedPtr.h"
#include "libthread/LockMode.h"
#include "libthread/SharedMutex.h"

namespace tamrix {
namespace dns {

template <class T>
class PublishedTable {
public:
    PublishedTable() = default;
    PublishedTable(const PublishedTable&) = delete;
    PublishedTable& operator=(const PublishedTable&) = delete;

    // Installs a table filled by fill(T&) unless one is installed; true
    // when this call installed it. When fill throws, nothing is installed
    // and the exception leaves, so that the next load tries again.
    template <class Fill>
    bool load(Fill fill)
    {
        {
            Locked shared(m_mutex, thread::LOCK_SHARED);
            if (!m_table.empty())
                return false;
        }
        Locked exclusive(m_mutex, thread::LOCK_EXCLUSIVE);
        if (!m_table.empty())
            return false;
        base::SharedPtr<T> table(new T);
        fill(*table);
        m_table = table;
        return true;
    }

    // A copy of the installed pointer (empty before the first load).
    base::SharedPtr<T> current()
    {
        Locked shared(m_mutex, thread::LOCK_SHARED);
        return m_table;
    }

    // Puts table in place of the installed one.
    void install(const base::SharedPtr<T>& table)
    {
        base::SharedPtr<T> old;
        {
            Locked exclusive(m_mutex, thread::LOCK_EXCLUSIVE);
            old = m_table;
            m_table = table;
        }
        // The old table, if this was its last holder, goes after the lock.
    }

private:
    // Holds the mutex in one mode for a scope.
    class Locked {
    public:
        Locked(thread::SharedMutex& mutex, thread::LockMode mode) : m_mutex(mutex) { m_mutex.lock(mode); }
        ~Locked()
        {
            try {
                m_mutex.unlock();
            } catch (...) {
                // A destructor cannot report it.
            }
        }
        Locked(const Locked&) = delete;
        Locked& operator=(const Locked&) = delete;

    private:
        thread::SharedMutex& m_mutex;
    };

    thread::SharedMutex m_mutex;
    base::SharedPtr<T> m_table; // guarded by m_mutex
};

} // namespace dns
} // namespace tamrix
