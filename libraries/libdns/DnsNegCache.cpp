#include "libdns/DnsNegCache.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace dns {

DnsNegCache::DnsNegCache(unsigned long maxCacheSize) : m_maxCacheSize(maxCacheSize)
{
}

bool DnsNegCache::find(const std::string& name, const base::Timestamp& now)
{
    if (m_index.empty())
        return false;
    const auto it = m_index.find(name);
    if (it == m_index.end())
        return false;
    if (now > it->second->second)
        return false;
    m_entries.splice(m_entries.begin(), m_entries, it->second);
    return true;
}

void DnsNegCache::add(const std::string& name, const base::Timeout& ttl, const base::Timestamp& now)
{
    if (m_maxCacheSize == 0)
        return;
    const auto it = m_index.find(name);
    if (ttl.seconds() == 0.0) {
        if (it != m_index.end())
            it->second->second = now;
        return;
    }
    if (it != m_index.end()) {
        m_entries.splice(m_entries.begin(), m_entries, it->second);
        it->second->second = now + ttl;
        return;
    }
    m_entries.emplace_front(name, now + ttl);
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

void DnsNegCache::sweep(const base::Timestamp& now)
{
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (now > it->second)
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

DnsNegCache::Entries::iterator DnsNegCache::remove(Entries::iterator it)
{
    TAMRIX_EXPECT(1u == m_index.erase(it->first));
    return m_entries.erase(it);
}

} // namespace dns
} // namespace tamrix
