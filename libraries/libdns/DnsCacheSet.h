// The fourteen answer caches of the DNS client, a positive and a negative
// one per cached record type (A, AAAA, MX, CNAME, PTR, TXT, NS), and the
// rules by which a parsed reply enters them. Given the bound on names per
// cache, the bound on bytes for all caches together (the least recently
// used entry of any cache goes first when it is passed) and, with every
// call, the time (now). A reply with answers stores the class-IN answer
// records that lie on the question's path: owned by the question name or by
// a name its CNAME records lead to (letter case ignored). Other answer
// records and every additional record are dropped, so a server cannot plant
// data for names nobody asked about. An answer that would take more than
// its share of the byte bound is handed out but not stored. A reply
// without answers stores a negative entry for the question name and type
// from each SOA record of its authority section, living min(SOA TTL, SOA
// MINIMUM). Not locked: the owner holds its mutex around every call.
// Failures: BadResponse from record data that does not decode (what was
// stored before stays), std::bad_alloc.
#pragma once

#include "libbase/StringTools.h"
#include "libdns/DnsCache.h"
#include "libdns/DnsCacheBudget.h"
#include "libdns/DnsNegCache.h"
#include "libdns/DnsResolverConfig.h"
#include "libdns/DnsResponse.h"
#include "libdns/DnsValues.h"
#include "libdns/LookupResult.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace tamrix {
namespace dns {

class DnsCacheSet {
public:
    explicit DnsCacheSet(unsigned long maxCacheSize,
                         std::uint64_t maxCacheBytes = DnsResolverConfig::DEFAULT_MAXCACHEBYTES);
    DnsCacheSet(const DnsCacheSet&) = delete;
    DnsCacheSet& operator=(const DnsCacheSet&) = delete;

    template <class T>
    DnsCache<T>& positive();
    template <class T>
    DnsNegCache& negative();

    // The negative cache first: when both know the name, NEGATIVE.
    template <class T>
    LookupResult find(const std::string& name, const base::Timestamp& now, std::vector<T>* values)
    {
        if (negative<T>().find(name, now))
            return NEGATIVE;
        if (positive<T>().find(name, now, values))
            return FOUND;
        return NOT_CACHED;
    }

    // Caches one class-IN record of type T under its owner name (unless
    // keep is false); true when it answers the question (same name
    // bytewise, type and class), and the value is then appended to values,
    // a vector of the question's value type, when given.
    template <class T>
    bool addIt(const DnsResponse& response, const DnsRecord& record, const base::Timestamp& now,
               void* values, bool keep = true)
    {
        if (record.m_class != C_IN)
            return false;
        T value;
        record.parseData(value, response.m_buffer, response.m_size);
        if (keep)
            positive<T>().add(record.m_name, value, lifetime(record.m_ttl), now);
        if (record.m_type != response.m_qtype || record.m_class != response.m_qclass ||
            record.m_name != response.m_qname)
            return false;
        if (values)
            static_cast<std::vector<T>*>(values)->push_back(value);
        return true;
    }

    // Remembers from an SOA record that the question name has no records of
    // type T; other records are passed over.
    template <class T>
    void addItNeg(const DnsResponse& response, const DnsRecord& record, const base::Timestamp& now)
    {
        if (record.m_type != T_SOA)
            return;
        Soa soa;
        record.parseData(soa, response.m_buffer, response.m_size);
        const double ttl = record.m_ttl < 0 ? 0.0 : static_cast<double>(record.m_ttl);
        const double minimum = static_cast<double>(soa.minimum);
        negative<T>().add(response.m_qname, base::Timeout(ttl < minimum ? ttl : minimum), now);
    }

    // addIt for the record's own type; false for types that are not cached.
    bool add(const DnsResponse& response, const DnsRecord& record, const base::Timestamp& now,
             void* values, bool keep = true);
    // addItNeg for the question's type; NS and uncached types store nothing.
    void addNeg(const DnsResponse& response, const DnsRecord& record, const base::Timestamp& now);

    // Stores a reply by the rules above; returns the number of answer
    // records appended to values.
    std::uint64_t store(const DnsResponse& response, void* values, const base::Timestamp& now);

    // Sweep and clear leave the two NS caches alone.
    void sweep(const base::Timestamp& now);
    void clear();

    // A record's TTL as a lifetime: negative values count as 0.
    static base::Timeout lifetime(std::int32_t ttl);

    // The bytes charged to the byte bound by all caches together.
    std::uint64_t bytes() const { return m_budget.bytes(); }

private:
    template <class T>
    struct Type {
        using Value = T;
    };

    // Calls visit with the Type of the value type of a cached record type;
    // false for a type that is not cached.
    template <class Visit>
    static bool forCachedType(std::uint16_t type, Visit&& visit)
    {
        switch (type) {
        case T_A:
            visit(Type<A>());
            return true;
        case T_NS:
            visit(Type<Ns>());
            return true;
        case T_CNAME:
            visit(Type<Cname>());
            return true;
        case T_PTR:
            visit(Type<Ptr>());
            return true;
        case T_MX:
            visit(Type<Mx>());
            return true;
        case T_TXT:
            visit(Type<Txt>());
            return true;
        case T_AAAA:
            visit(Type<AAAA>());
            return true;
        default:
            return false;
        }
    }

    template <class T>
    static std::uint64_t recordBytes(const DnsResponse& response, const DnsRecord& record)
    {
        T value;
        record.parseData(value, response.m_buffer, response.m_size);
        return DnsCache<T>::recordBytes(value);
    }

    // What storing the answer records of the path would charge, at most
    // (records that do not decode count nothing here).
    static std::uint64_t answerBytes(const DnsResponse& response,
                                     const std::set<std::string, base::LessNoCase>& path);

    // Declared first: the caches join it when they are built.
    DnsCacheBudget m_budget;
    DnsCache<A> m_a;
    DnsCache<AAAA> m_aaaa;
    DnsCache<Mx> m_mx;
    DnsCache<Cname> m_cname;
    DnsCache<Ptr> m_ptr;
    DnsCache<Txt> m_txt;
    DnsCache<Ns> m_ns;
    DnsNegCache m_negA;
    DnsNegCache m_negAaaa;
    DnsNegCache m_negMx;
    DnsNegCache m_negCname;
    DnsNegCache m_negPtr;
    DnsNegCache m_negTxt;
    DnsNegCache m_negNs;
};

template <>
inline DnsCache<A>& DnsCacheSet::positive<A>() { return m_a; }
template <>
inline DnsCache<AAAA>& DnsCacheSet::positive<AAAA>() { return m_aaaa; }
template <>
inline DnsCache<Mx>& DnsCacheSet::positive<Mx>() { return m_mx; }
template <>
inline DnsCache<Cname>& DnsCacheSet::positive<Cname>() { return m_cname; }
template <>
inline DnsCache<Ptr>& DnsCacheSet::positive<Ptr>() { return m_ptr; }
template <>
inline DnsCache<Txt>& DnsCacheSet::positive<Txt>() { return m_txt; }
template <>
inline DnsCache<Ns>& DnsCacheSet::positive<Ns>() { return m_ns; }

template <>
inline DnsNegCache& DnsCacheSet::negative<A>() { return m_negA; }
template <>
inline DnsNegCache& DnsCacheSet::negative<AAAA>() { return m_negAaaa; }
template <>
inline DnsNegCache& DnsCacheSet::negative<Mx>() { return m_negMx; }
template <>
inline DnsNegCache& DnsCacheSet::negative<Cname>() { return m_negCname; }
template <>
inline DnsNegCache& DnsCacheSet::negative<Ptr>() { return m_negPtr; }
template <>
inline DnsNegCache& DnsCacheSet::negative<Txt>() { return m_negTxt; }
template <>
inline DnsNegCache& DnsCacheSet::negative<Ns>() { return m_negNs; }

} // namespace dns
} // namespace tamrix
