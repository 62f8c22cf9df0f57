// The positive answer cache of one record type: maps a name (compared
// bytewise, exactly as given) to the ordered set of its records and the
// last moment the set still answers. Given the times explicitly (now), so
// it keeps no clock. An entry expires with the shortest lifetime of its
// records and is never extended; expired entries stop answering at once and
// leave only through sweep(), clear() or eviction. At most maxCacheSize
// names are held (0 turns the cache off); a new name beyond that evicts the
// least recently used one. Not locked: the owner serialises every call.
// Broken invariants are assertion failures.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"

#include <cstdint>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace dns {

template <class T>
class DnsCache {
public:
    struct Entry {
        std::set<T> records;
        base::Timestamp expires;
    };

    explicit DnsCache(unsigned long maxCacheSize) : m_maxCacheSize(maxCacheSize) {}

    DnsCache(const DnsCache&) = delete;
    DnsCache& operator=(const DnsCache&) = delete;

    // True for an unexpired entry, whose records are then copied into the
    // cleared vector when one is given.
    bool find(const std::string& name, const base::Timestamp& now, std::vector<T>* values)
    {
        if (m_index.empty())
            return false;
        const auto it = m_index.find(name);
        if (it == m_index.end())
            return false;
        const Entry& entry = it->second->second;
        TAMRIX_ASSERT(!entry.records.empty());
        if (now > entry.expires)
            return false;
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        if (values) {
            values->clear();
            values->reserve(entry.records.size());
            values->insert(values->end(), entry.records.begin(), entry.records.end());
        }
        return true;
    }

    void add(const std::string& name, const T& record, const base::Timeout& ttl,
             const base::Timestamp& now)
    {
        if (m_maxCacheSize == 0)
            return;
        const base::Timestamp expires = now + ttl;
        const auto it = m_index.find(name);
        if (it != m_index.end()) {
            m_entries.splice(m_entries.begin(), m_entries, it->second);
            Entry& entry = it->second->second;
            if (expires < entry.expires)
                entry.expires = expires;
            entry.records.insert(record);
            return;
        }
        Entry entry;
        entry.records.insert(record);
        entry.expires = expires;
        m_entries.emplace_front(name, std::move(entry));
        try {
            m_index.emplace(name, m_entries.begin());
        } catch (...) {
            m_entries.pop_front();
            throw;
        }
        if (m_index.size() > m_maxCacheSize) {
            const std::string oldname = m_entries.back().first;
            m_entries.pop_back();
            TAMRIX_EXPECT(1u == m_index.erase(oldname));
        }
    }

    // Removes the entries that expired before now; one that expires at now
    // stays.
    void sweep(const base::Timestamp& now)
    {
        for (auto it = m_entries.begin(); it != m_entries.end();) {
            if (now > it->second.expires)
                it = remove(it);
            else
                ++it;
        }
    }

    void clear()
    {
        for (auto it = m_entries.begin(); it != m_entries.end();)
            it = remove(it);
    }

    unsigned long size() const { return static_cast<unsigned long>(m_index.size()); }

private:
    typedef std::list<std::pair<std::string, Entry>> Entries;

    typename Entries::iterator remove(typename Entries::iterator it)
    {
        TAMRIX_EXPECT(1u == m_index.erase(it->first));
        return m_entries.erase(it);
    }

    // Most recently used first.
    Entries m_entries;
    std::map<std::string, typename Entries::iterator> m_index;
    unsigned long m_maxCacheSize;
};

} // namespace dns
} // namespace tamrix
