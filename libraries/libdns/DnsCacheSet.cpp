/*
 * Builds the caches over one shared budget and turns a parsed reply into positive or negative
 * entries. Each record type is dispatched to the matching cache through forCachedType. Before any
 * answer is stored, store() works out the set of names on the question's CNAME path and the bytes
 * the answer would charge. Only then do the records go through add(), which hands them to addIt.
 */
#include "libdns/DnsCacheSet.h"

#include "libbase/StringTools.h"
#include "libdns/BadResponse.h"

#include <map>
#include <set>
#include <vector>

namespace tamrix {
namespace dns {

// The budget is initialised first because it is declared first; each cache joins it in its
// constructor, so the order of members here is the order of m_members.
DnsCacheSet::DnsCacheSet(unsigned long maxCacheSize, std::uint64_t maxCacheBytes)
    : m_budget(maxCacheBytes),
      m_a(maxCacheSize, &m_budget),
      m_aaaa(maxCacheSize, &m_budget),
      m_mx(maxCacheSize, &m_budget),
      m_cname(maxCacheSize, &m_budget),
      m_ptr(maxCacheSize, &m_budget),
      m_txt(maxCacheSize, &m_budget),
      m_ns(maxCacheSize, &m_budget),
      m_negA(maxCacheSize, &m_budget),
      m_negAaaa(maxCacheSize, &m_budget),
      m_negMx(maxCacheSize, &m_budget),
      m_negCname(maxCacheSize, &m_budget),
      m_negPtr(maxCacheSize, &m_budget),
      m_negTxt(maxCacheSize, &m_budget),
      m_negNs(maxCacheSize, &m_budget)
{
}

bool DnsCacheSet::add(const DnsResponse& response, const DnsRecord& record, const base::Timestamp& now,
                      void* values, bool keep)
{
    bool answers = false;
    // An uncached type never calls the lambda, so answers stays false; a BadResponse from addIt
    // leaves this call without a result.
    forCachedType(record.m_type, [&](auto type) {
        answers = addIt<typename decltype(type)::Value>(response, record, now, values, keep);
    });
    return answers;
}

void DnsCacheSet::addNeg(const DnsResponse& response, const DnsRecord& record, const base::Timestamp& now)
{
    // Negative answers for name servers are not kept.
    if (response.m_qtype == T_NS)
        return;
    // Dispatched on the question's type, not the record's: the SOA record says the question type
    // is absent.
    forCachedType(response.m_qtype, [&](auto type) {
        addItNeg<typename decltype(type)::Value>(response, record, now);
    });
}

std::uint64_t DnsCacheSet::store(const DnsResponse& response, void* values, const base::Timestamp& now)
{
    // Each authority record is offered; addItNeg passes over every record that is not SOA.
    if (response.m_answers.empty()) {
        for (const DnsRecord& record : response.m_authorities)
            addNeg(response, record, now);
        return 0;
    }

    // The names on the question's path: the question name and every name
    // its CNAME records lead to, whatever their order in the answer
    // section. Undecodable data is reported when that record is stored
    // below, in its turn.
    std::multimap<std::string, std::string, base::LessNoCase> aliases;
    // Only class-IN CNAMEs are followed; one whose target fails to decode simply adds no edge.
    for (const DnsRecord& record : response.m_answers) {
        if (record.m_type != T_CNAME || record.m_class != C_IN)
            continue;
        Cname target;
        try {
            record.parseData(target, response.m_buffer, response.m_size);
        } catch (const BadResponse&) {
            continue;
        }
        aliases.emplace(record.m_name, target.name);
    }
    std::set<std::string, base::LessNoCase> path;
    std::vector<std::string> pending(1, response.m_qname);
    path.insert(response.m_qname);
    // Worklist walk from the question name; a name already in path is not queued again, so loops
    // end. Example: a→b and b→a with question a: pop a, add b; pop b, a is already present; path
    // is {a, b}.
    while (!pending.empty()) {
        const std::string name = pending.back();
        pending.pop_back();
        const auto range = aliases.equal_range(name);
        for (auto it = range.first; it != range.second; ++it) {
            if (path.insert(it->second).second)
                pending.push_back(it->second);
        }
    }

    // An answer above its share is handed out but not kept.
    const bool keep = answerBytes(response, path) <= m_budget.maxAnswerBytes();
    // keep was decided for the whole answer, so either every path record is cached or none is;
    // maxAnswerBytes is the bound divided by 256.
    std::uint64_t count = 0;
    for (const DnsRecord& record : response.m_answers) {
        // Path records owned by an alias name are still cached, but addIt only counts those whose
        // name, type and class equal the question's bytewise.
        if (path.count(record.m_name) != 0 && add(response, record, now, values, keep))
            ++count;
    }
    return count;
}

std::uint64_t DnsCacheSet::answerBytes(const DnsResponse& response,
                                       const std::set<std::string, base::LessNoCase>& path)
{
    // Each owner name of each type makes one entry.
    std::set<std::pair<std::uint16_t, std::string>> entries;
    std::uint64_t bytes = 0;
    // Duplicate records, and names already cached, are counted in full although storing them
    // charges less, so the sum is an upper bound.
    for (const DnsRecord& record : response.m_answers) {
        if (record.m_class != C_IN || path.count(record.m_name) == 0)
            continue;
        try {
            // Decoding each record here can throw; the catch below drops just that record's
            // contribution.
            const bool cached = forCachedType(record.m_type, [&](auto type) {
                bytes += recordBytes<typename decltype(type)::Value>(response, record);
            });
            // A (type, name) pair is charged as an entry only once. Example: two A records for
            // "host" add 256 + 2·4 = 264 once, plus each record's own charge.
            if (cached && entries.emplace(record.m_type, record.m_name).second)
                bytes += DnsCacheBudget::entryBytes(record.m_name);
        } catch (const BadResponse&) {
            // Counts nothing here; storing it reports it in its turn.
        }
    }
    return bytes;
}

// Entries of the NS caches leave only through the name bound or eviction by the byte budget.
void DnsCacheSet::sweep(const base::Timestamp& now)
{
    m_a.sweep(now);
    m_aaaa.sweep(now);
    m_mx.sweep(now);
    m_cname.sweep(now);
    m_ptr.sweep(now);
    m_txt.sweep(now);
    m_negA.sweep(now);
    m_negAaaa.sweep(now);
    m_negMx.sweep(now);
    m_negCname.sweep(now);
    m_negPtr.sweep(now);
    m_negTxt.sweep(now);
}

void DnsCacheSet::clear()
{
    m_a.clear();
    m_aaaa.clear();
    m_mx.clear();
    m_cname.clear();
    m_ptr.clear();
    m_txt.clear();
    m_negA.clear();
    m_negAaaa.clear();
    m_negMx.clear();
    m_negCname.clear();
    m_negPtr.clear();
    m_negTxt.clear();
}

base::Timeout DnsCacheSet::lifetime(std::int32_t ttl)
{
    // Example: a TTL of -5 gives 0 seconds and 300 gives 300.0.
    return base::Timeout(ttl < 0 ? 0.0 : static_cast<double>(ttl));
}

} // namespace dns
} // namespace tamrix
