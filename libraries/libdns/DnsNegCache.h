// The negative answer cache of one record type: remembers, until a given
// moment, that a name has no records of that type. Names are compared
// bytewise; times are passed in (now). Every add with a non-zero lifetime
// renews or shortens the entry to now + ttl; an add with the lifetime 0
// ends an existing entry and creates none. At most maxCacheSize names (0
// turns the cache off), the least recently used evicted first; expired
// entries leave through sweep(), clear() or eviction. Not locked: the owner
// serialises every call. Broken invariants are assertion failures.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"

#include <list>
#include <map>
#include <string>
#include <utility>

namespace tamrix {
namespace dns {

class DnsNegCache {
public:
    explicit DnsNegCache(unsigned long maxCacheSize);
    DnsNegCache(const DnsNegCache&) = delete;
    DnsNegCache& operator=(const DnsNegCache&) = delete;

    bool find(const std::string& name, const base::Timestamp& now);
    void add(const std::string& name, const base::Timeout& ttl, const base::Timestamp& now);
    void sweep(const base::Timestamp& now);
    void clear();

    unsigned long size() const { return static_cast<unsigned long>(m_index.size()); }

private:
    typedef std::list<std::pair<std::string, base::Timestamp>> Entries;

    Entries::iterator remove(Entries::iterator it);

    // Most recently used first.
    Entries m_entries;
    std::map<std::string, Entries::iterator> m_index;
    unsigned long m_maxCacheSize;
};

} // namespace dns
} // namespace tamrix
