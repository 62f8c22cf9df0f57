/*
 * Remembers, per name, the moment until which the name is known to have no records of one type.
 * Entries sit in a list with the most recently used first, and a map from name to list node finds
 * them. The list is bounded by maxCacheSize names; with a budget, each entry is charged its name's
 * entryBytes and can be evicted by the shared budget. Unlike the positive cache, adding a name
 * again sets its lifetime anew.
 */
#include "libdns/DnsNegCache.h"

#include "libdebug/Assert.h"
#include "libdns/DnsCacheBudget.h"

#include <iterator>

namespace tamrix {
namespace dns {

DnsNegCache::DnsNegCache(unsigned long maxCacheSize, DnsCacheBudget* budget)
    : m_maxCacheSize(maxCacheSize), m_budget(budget)
{
    if (m_budget)
        m_budget->join(*this);
}

DnsNegCache::~DnsNegCache() = default;

bool DnsNegCache::find(const std::string& name, const base::Timestamp& now)
{
    if (m_index.empty())
        return false;
    const auto it = m_index.find(name);
    if (it == m_index.end())
        return false;
    if (now > it->second->second.expires)
        return false;
    touch(it->second);
    return true;
}

void DnsNegCache::add(const std::string& name, const base::Timeout& ttl, const base::Timestamp& now)
{
    if (m_maxCacheSize == 0)
        return;
    const auto it = m_index.find(name);
    // A zero TTL creates no entry; an existing one is cut to expire at now.
    if (ttl.seconds() == 0.0) {
        if (it != m_index.end())
            it->second->second.expires = now;
        return;
    }
    // The lifetime may lengthen or shorten here; the charge is unchanged because it depends only
    // on the name.
    if (it != m_index.end()) {
        touch(it->second);
        it->second->second.expires = now + ttl;
        return;
    }
    Entry entry;
    entry.expires = now + ttl;
    m_entries.emplace_front(name, entry);
    // If the index insert throws, the list node is removed again so list and index stay in step.
    try {
        m_index.emplace(name, m_entries.begin());
    } catch (...) {
        m_entries.pop_front();
        throw;
    }
    touch(m_entries.begin());
    if (m_budget)
        m_budget->charge(DnsCacheBudget::entryBytes(name));
    // The new entry is at the front, so the one evicted at the back is never itself.
    if (m_index.size() > m_maxCacheSize)
        remove(std::prev(m_entries.end()));
    if (m_budget)
        m_budget->fit();
}

void DnsNegCache::sweep(const base::Timestamp& now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (now > it->second.expires)
            it = remove(it);
        else
            ++it;
    }
}

void DnsNegCache::clear()
{
    for (auto it = m_entries.begin(); it != m_entries.end();)
        it = remove(it);
}

bool DnsNegCache::oldestUse(std::uint64_t& use) const
{
    if (m_entries.empty())
        return false;
    use = m_entries.back().second.lastUse;
    return true;
}

void DnsNegCache::evictOldest()
{
    if (!m_entries.empty())
        remove(std::prev(m_entries.end()));
}

void DnsNegCache::touch(Entries::iterator it)
{
    m_entries.splice(m_entries.begin(), m_entries, it);
    if (m_budget)
        it->second.lastUse = m_budget->use();
}

DnsNegCache::Entries::iterator DnsNegCache::remove(Entries::iterator it)
{
    TAMRIX_EXPECT(1u == m_index.erase(it->first));
    if (m_budget)
        m_budget->release(DnsCacheBudget::entryBytes(it->first));
    return m_entries.erase(it);
}

} // namespace dns
} // namespace tamrix
