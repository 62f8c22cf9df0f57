// The cached DNS client. Asked for the records of one type under one name,
// it answers from its caches while they know the answer, and otherwise
// sends one query through a c-ares channel of its own (class IN, the
// configured servers or a per-call list, the given port), waits for the
// reply only through the select factory it was built with (so a fiber on a
// scheduler is parked, not its thread), stores what the reply teaches and
// hands out the records that answer the question. On request it follows
// CNAME chains of up to MAX_CNAME_CHAIN links. Time-out and tries come from
// the host's resolver configuration as it was at construction.
//
// Given settings, a select factory that outlives it, and a readable random
// source (c-ares keys its query ids from it). Produces records, false for a
// name without records of the type (NXDOMAIN, no data, a negative entry).
// Failures: AresError (FORMERR, SERVFAIL, NOTIMP, REFUSED, a refused
// connection), debug::InvalidArgumentException "bad name: <name>",
// net::OperationTimedOut "ares_process", a net::ResolverException carrying
// "bad response" for a malformed reply or one to another question (letter
// case counts), or "cannot resolve `<name>', CNAME chain too long";
// construction fails with a net::ResolverException when the random source
// cannot be read, and with the resolver configuration's failures.
//
// One client serves many threads and fibers: the caches are guarded by one
// mutex that is never held across a network wait.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libdns/DnsCacheSet.h"
#include "libdns/DnsResolverConfig.h"
#include "libdns/DnsValues.h"
#include "libdns/LookupResult.h"
#include "libdns/ResolverFlags.h"
#include "libnet/ResolverException.h"
#include "libthread/Locked.h"
#include "libthread/Mutex.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

struct ares_addr_port_node;

namespace tamrix {
namespace net {
class SelectFactory;
}

namespace dns {

// The least time between two sweeps of the caches, in seconds.
const double SWEEP_INTERVAL = 300.0;
const std::uint32_t MAX_CNAME_CHAIN = 5;

class DnsResolver {
public:
    DnsResolver(const DnsResolverConfig& config, net::SelectFactory& selectFactory);
    ~DnsResolver();
    DnsResolver(const DnsResolver&) = delete;
    DnsResolver& operator=(const DnsResolver&) = delete;

    // For A, AAAA, Mx, Ptr, Txt and Ns. With FOLLOW_CNAMES in flags the
    // chain from name is followed: canonical receives the name where it
    // ended, aliases the names passed through, the last first. A non-empty
    // servers list replaces the configured servers for every query of the
    // call.
    template <class T>
    bool resolve(const std::string& name, std::vector<T>* values, std::string* canonical,
                 std::vector<std::string>* aliases, const std::vector<net::IpAddress>* servers,
                 ResolverFlagSet flags);

    // One query, past the caches but storing into them; returns the number
    // of answer records appended to values (a vector of the value type of
    // type, or null).
    std::uint64_t query(const std::string& name, const std::vector<net::IpAddress>* servers, int type,
                        void* values);

    template <class T>
    bool query(const std::string& name, const std::vector<net::IpAddress>* servers, std::vector<T>* values)
    {
        return query(name, servers, RecordType<T>::VALUE, values) != 0;
    }

    template <class T>
    LookupResult find(const std::string& name, std::vector<T>* values)
    {
        const base::Timestamp now = base::Timestamp::now();
        thread::Locked lock(m_mutex);
        return m_caches.find<T>(name, now, values);
    }

    // Stores a reply under the mutex, sweeping first when SWEEP_INTERVAL
    // has passed; returns the number of answers appended to values.
    std::uint64_t process(const DnsResponse& response, void* values);

    // Removes expired entries; clear() empties the caches but the NS ones.
    void flush();
    void clear();

    template <class T>
    unsigned long cacheSize() const
    {
        thread::Locked lock(m_mutex);
        return m_caches.positive<T>().size();
    }
    template <class T>
    unsigned long negcacheSize() const
    {
        thread::Locked lock(m_mutex);
        return m_caches.negative<T>().size();
    }

private:
    static void queryCallback(void* arg, int status, int timeouts, unsigned char* abuf, int alen);
    // With the mutex held.
    void sweep(const base::Timestamp& now);
    [[noreturn]] void chainTooLong(const std::string& name) const;

    DnsResolverConfig m_config;
    // The channel options: per-try time-out in milliseconds and tries.
    int m_timeoutMs;
    int m_tries;
    base::SharedPtr<ares_addr_port_node> m_servers;
    net::SelectFactory& m_selectFactory;
    base::Timestamp m_lastSweep; // guarded by m_mutex
    mutable DnsCacheSet m_caches; // guarded by m_mutex
    mutable thread::Mutex m_mutex;
};

template <class T>
bool DnsResolver::resolve(const std::string& name, std::vector<T>* values, std::string* canonical,
                          std::vector<std::string>* aliases, const std::vector<net::IpAddress>* servers,
                          ResolverFlagSet flags)
{
    if (!flags.isSet(FOLLOW_CNAMES)) {
        switch (find<T>(name, values)) {
        case FOUND:
            return true;
        case NEGATIVE:
            return false;
        case NOT_CACHED:
            return query(name, servers, RecordType<T>::VALUE, values) != 0;
        }
        TAMRIX_FAIL("invalid lookup result");
    }

    std::string current = name;
    for (std::uint32_t link = 1;; ++link) {
        const LookupResult typed = find<T>(current, values);
        if (typed == FOUND)
            break;
        std::vector<Cname> targets;
        const LookupResult alias = find<Cname>(current, &targets);
        if (alias == NOT_CACHED && typed == NEGATIVE) {
            if (!query<Cname>(current, servers, &targets))
                return false;
        } else if (alias == NEGATIVE && typed == NEGATIVE) {
            return false;
        } else if (alias != FOUND) {
            if (query(current, servers, RecordType<T>::VALUE, values) != 0)
                break;
            switch (find<Cname>(current, &targets)) {
            case FOUND:
                break;
            case NEGATIVE:
                return false;
            case NOT_CACHED:
                if (!query<Cname>(current, servers, &targets))
                    return false;
                break;
            default:
                TAMRIX_FAIL("invalid lookup result");
            }
        }
        if (aliases)
            aliases->push_back(current);
        current = targets.front().name;
        if (link > MAX_CNAME_CHAIN)
            chainTooLong(name);
    }
    if (canonical)
        *canonical = current;
    if (aliases)
        std::reverse(aliases->begin(), aliases->end());
    return true;
}

} // namespace dns
} // namespace tamrix
