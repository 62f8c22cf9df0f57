// A locked cache of answers that several threads share. Given a lifetime
// and whether a hit restarts it; set() stores a copy of a value under a key
// until now + lifetime (an existing entry is kept as it is), get() copies a
// stored value out. The caller passes the current time. Expired entries are
// swept by get() and set() at most once per tenth of the lifetime, so an
// entry is served for between one and about 1.1 times its lifetime. There
// is no limit on the number of entries. Failures of copies propagate with
// the cache unlocked.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libthread/Mutex.h"

#include <cstddef>
#include <functional>
#include <map>
#include <mutex>
#include <utility>

namespace tamrix {
namespace thread {

template <class K, class V, class Compare = std::less<K>>
class SharedCache {
public:
    explicit SharedCache(const base::Timeout& lifetime, bool renewOnHit = false)
        : m_lifetime(lifetime), m_renewOnHit(renewOnHit), m_interval(lifetime / 10.0),
          m_lastCleanup(base::Timestamp::now())
    {
    }

    SharedCache(const SharedCache&) = delete;
    SharedCache& operator=(const SharedCache&) = delete;

    // True on a hit, with the stored value copied into value; an entry past
    // its expiry counts as long as no sweep has removed it.
    bool get(const K& key, V& value, const base::Timestamp& now)
    {
        std::lock_guard<Mutex> guard(m_mutex);
        sweep(now);
        typename Entries::iterator it = m_entries.find(key);
        if (it == m_entries.end())
            return false;
        if (m_renewOnHit)
            it->second.first = now + m_lifetime;
        value = it->second.second;
        return true;
    }

    // True when the entry was added; false when the key was present.
    bool set(const K& key, const V& value, const base::Timestamp& now)
    {
        std::lock_guard<Mutex> guard(m_mutex);
        sweep(now);
        return m_entries.insert(std::make_pair(key, std::make_pair(now + m_lifetime, value))).second;
    }

    // Removes the expired entries, unless the last sweep was less than a
    // tenth of the lifetime ago.
    void cleanup(const base::Timestamp& now)
    {
        std::lock_guard<Mutex> guard(m_mutex);
        sweep(now);
    }

    // Forgets every entry.
    void clear()
    {
        std::lock_guard<Mutex> guard(m_mutex);
        m_entries.clear();
    }

    std::size_t size() const
    {
        std::lock_guard<Mutex> guard(m_mutex);
        return m_entries.size();
    }

private:
    typedef std::map<K, std::pair<base::Timestamp, V>, Compare> Entries;

    // Mutex held.
    void sweep(const base::Timestamp& now)
    {
        if (!(now > m_lastCleanup + m_interval))
            return;
        for (typename Entries::iterator it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.first < now)
                it = m_entries.erase(it);
            else
                ++it;
        }
        m_lastCleanup = now;
    }

    base::Timeout m_lifetime;
    bool m_renewOnHit;
    base::Timeout m_interval;
    base::Timestamp m_lastCleanup;
    Entries m_entries;
    mutable Mutex m_mutex;
};

} // namespace thread
} // namespace tamrix
