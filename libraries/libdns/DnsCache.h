// The positive answer cache of one record type: maps a name (compared
// bytewise, exactly as given) to the ordered set of its records and the
// last moment the set still answers. Given the times explicitly (now), so
// it keeps no clock. An entry expires with the shortest lifetime of its
// records and is never extended; expired entries stop answering at once and
// leave only through sweep(), clear() or eviction. At most maxCacheSize
// names are held (0 turns the cache off); a new name beyond that evicts the
// least recently used one. Under a byte budget shared with other caches,
// every entry is charged for what it holds and may be evicted by the
// budget when the caches together pass its bound. Not locked: the owner
// serialises every call. Broken invariants are assertion failures.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libdns/DnsCacheBudget.h"
#include "libdns/DnsCacheMember.h"
#include "libdns/DnsValues.h"

#include <cstdint>
#include <iterator>
#include <list>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace dns {

template <class T>
class DnsCache : public DnsCacheMember {
public:
    struct Entry {
        std::set<T> records;
        base::Timestamp expires;
        // The budget's mark of the last find or add.
        std::uint64_t lastUse = 0;
        // What the entry is charged to the budget.
        std::uint64_t bytes = 0;
    };

    // The budget, if any, must outlive the cache.
    explicit DnsCache(unsigned long maxCacheSize, DnsCacheBudget* budget = nullptr)
        : m_maxCacheSize(maxCacheSize), m_budget(budget)
    {
        if (m_budget)
            m_budget->join(*this);
    }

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
        Entry& entry = it->second->second;
        TAMRIX_ASSERT(!entry.records.empty());
        if (now > entry.expires)
            return false;
        touch(it->second);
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
            touch(it->second);
            Entry& entry = it->second->second;
            if (expires < entry.expires)
                entry.expires = expires;
            const auto inserted = entry.records.insert(record);
            if (inserted.second)
                charge(entry, recordBytes(*inserted.first));
            fit();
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
        touch(m_entries.begin());
        Entry& added = m_entries.front().second;
        charge(added, DnsCacheBudget::entryBytes(name) + recordBytes(*added.records.begin()));
        if (m_index.size() > m_maxCacheSize)
            remove(std::prev(m_entries.end()));
        fit();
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

    // The charge of one record in an entry.
    static std::uint64_t recordBytes(const T& record)
    {
        return DnsCacheBudget::RECORD_OVERHEAD + heldBytes(record);
    }

    // DnsCacheMember
    bool oldestUse(std::uint64_t& use) const override
    {
        if (m_entries.empty())
            return false;
        use = m_entries.back().second.lastUse;
        return true;
    }

    void evictOldest() override
    {
        if (!m_entries.empty())
            remove(std::prev(m_entries.end()));
    }

private:
    typedef std::list<std::pair<std::string, Entry>> Entries;

    // Makes the entry the most recently used.
    void touch(typename Entries::iterator it)
    {
        m_entries.splice(m_entries.begin(), m_entries, it);
        if (m_budget)
            it->second.lastUse = m_budget->use();
    }

    void charge(Entry& entry, std::uint64_t bytes)
    {
        if (!m_budget)
            return;
        entry.bytes += bytes;
        m_budget->charge(bytes);
    }

    void fit()
    {
        if (m_budget)
            m_budget->fit();
    }

    typename Entries::iterator remove(typename Entries::iterator it)
    {
        TAMRIX_EXPECT(1u == m_index.erase(it->first));
        if (m_budget)
            m_budget->release(it->second.bytes);
        return m_entries.erase(it);
    }

    // Most recently used first.
    Entries m_entries;
    std::map<std::string, typename Entries::iterator> m_index;
    unsigned long m_maxCacheSize;
    DnsCacheBudget* m_budget;
};

} // namespace dns
} // namespace tamrix
