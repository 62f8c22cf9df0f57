// The negative answer cache of one record type: remembers, until a given
// moment, that a name has no records of that type. Names are compared
// bytewise; times are passed in (now). Every add with a non-zero lifetime
// renews or shortens the entry to now + ttl; an add with the lifetime 0
// ends an existing entry and creates none. At most maxCacheSize names (0
// turns the cache off), the least recently used evicted first; expired
// entries leave through sweep(), clear() or eviction. Under a byte budget
// shared with other caches, every entry is charged for what it holds and
// may be evicted by the budget. Not locked: the owner serialises every
// call. Broken invariants are assertion failures.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libdns/DnsCacheMember.h"

#include <cstdint>
#include <list>
#include <map>
#include <string>
#include <utility>

namespace tamrix {
namespace dns {

class DnsCacheBudget;

class DnsNegCache : public DnsCacheMember {
public:
    // The budget, if any, must outlive the cache.
    explicit DnsNegCache(unsigned long maxCacheSize, DnsCacheBudget* budget = nullptr);
    ~DnsNegCache() override;
    DnsNegCache(const DnsNegCache&) = delete;
    DnsNegCache& operator=(const DnsNegCache&) = delete;

    bool find(const std::string& name, const base::Timestamp& now);
    void add(const std::string& name, const base::Timeout& ttl, const base::Timestamp& now);
    void sweep(const base::Timestamp& now);
    void clear();

    unsigned long size() const { return static_cast<unsigned long>(m_index.size()); }

    // DnsCacheMember
    bool oldestUse(std::uint64_t& use) const override;
    void evictOldest() override;

private:
    struct Entry {
        base::Timestamp expires;
        // The budget's mark of the last find or add.
        std::uint64_t lastUse = 0;
    };
    typedef std::list<std::pair<std::string, Entry>> Entries;

    void touch(Entries::iterator it);
    Entries::iterator remove(Entries::iterator it);

    // Most recently used first.
    Entries m_entries;
    std::map<std::string, Entries::iterator> m_index;
    unsigned long m_maxCacheSize;
    DnsCacheBudget* m_budget;
};

} // namespace dns
} // namespace tamrix
