// A map whose entries are forgotten a time-out after they were stamped:
// servers that failed, with the text of their failure. Given a time-out;
// every insert stamps the entry with the map's current time, which only
// update() moves (to now, or to a given time) while it drops every entry
// stamped more than the time-out before it. An existing key keeps its
// entry on insert. Not locked: the owner serialises all calls.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"

#include <cstddef>
#include <functional>
#include <map>
#include <utility>

namespace tamrix {
namespace base {

template <class K, class V, class Compare = std::less<K>>
class TimeoutMap {
public:
    // Each key maps to its stamp and its value.
    typedef std::map<K, std::pair<Timestamp, V>, Compare> Entries;
    typedef typename Entries::iterator iterator;
    typedef typename Entries::const_iterator const_iterator;

    explicit TimeoutMap(const Timeout& timeout = Timeout()) : m_timeout(timeout), m_current(Timestamp::now()) {}

    std::pair<iterator, bool> insert(const std::pair<const K, V>& entry)
    {
        return m_entries.insert(std::make_pair(entry.first, std::make_pair(m_current, entry.second)));
    }

    void update() { update(Timestamp::now()); }

    void update(const Timestamp& now)
    {
        m_current = now;
        const Timestamp oldest = now - m_timeout;
        for (iterator it = m_entries.begin(); it != m_entries.end();) {
            if (it->second.first < oldest)
                it = m_entries.erase(it);
            else
                ++it;
        }
    }

    iterator find(const K& key) { return m_entries.find(key); }
    const_iterator find(const K& key) const { return m_entries.find(key); }
    void erase(iterator it) { m_entries.erase(it); }
    iterator begin() { return m_entries.begin(); }
    iterator end() { return m_entries.end(); }
    const_iterator begin() const { return m_entries.begin(); }
    const_iterator end() const { return m_entries.end(); }
    std::size_t size() const { return m_entries.size(); }
    bool empty() const { return m_entries.empty(); }
    void clear() { m_entries.clear(); }

    const Timeout& timeout() const { return m_timeout; }
    void setTimeout(const Timeout& timeout) { m_timeout = timeout; }
    const Timestamp& currentTime() const { return m_current; }

private:
    Entries m_entries;
    Timeout m_timeout;
    Timestamp m_current;
};

} // namespace base
} // namespace tamrix
