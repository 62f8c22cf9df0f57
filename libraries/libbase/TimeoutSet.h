// A set whose keys are forgotten a time-out after they were stamped:
// servers that failed or answered recently. Given a time-out; insert stamps
// a key with the set's current time, adding it or refreshing its stamp;
// update() moves the current time (to now, or to a given time) and drops
// every key stamped more than the time-out before it. Not locked: the owner
// serialises all calls.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"

#include <cstddef>
#include <functional>
#include <map>

namespace tamrix {
namespace base {

template <class K, class Compare = std::less<K>>
class TimeoutSet {
public:
    // Each key maps to its stamp.
    typedef std::map<K, Timestamp, Compare> Entries;
    typedef typename Entries::iterator iterator;
    typedef typename Entries::const_iterator const_iterator;

    explicit TimeoutSet(const Timeout& timeout = Timeout()) : m_timeout(timeout), m_current(Timestamp::now()) {}

    void insert(const K& key) { m_entries[key] = m_current; }

    void update() { update(Timestamp::now()); }

    void update(const Timestamp& now)
    {
        m_current = now;
        const Timestamp oldest = now - m_timeout;
        for (iterator it = m_entries.begin(); it != m_entries.end();) {
            if (it->second < oldest)
                it = m_entries.erase(it);
            else
                ++it;
        }
    }

    bool contains(const K& key) const { return m_entries.find(key) != m_entries.end(); }
    iterator find(const K& key) { return m_entries.find(key); }
    const_iterator find(const K& key) const { return m_entries.find(key); }
    void erase(const K& key) { m_entries.erase(key); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }

    const Timeout& timeout() const { return m_timeout; }
    void setTimeout(const Timeout& timeout) { m_timeout = timeout; }
    const Timestamp& currentTime() const { return m_current; }

private:
    Timeout m_timeout;
    Timestamp m_current;
    Entries m_entries;
};

} // namespace base
} // namespace tamrix
