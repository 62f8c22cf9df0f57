/*
 * Builds the daemon's client pool: one library pool over the default socket factory and resolver,
 * and nine answer caches that share it, which are flushed and counted together.
 */
#include "velocitor/ClientPool.h"

#include "libbase/Singleton.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

// Lifetimes in seconds handed to base::Timeout; only the certificate cache gets the long one.
const double ClientPool::SHORT_TIMEOUT = 60.0;
const double ClientPool::LONG_TIMEOUT = 900.0;
const std::size_t ClientPool::CACHE_ENTRIES = 100000;

// m_pool is declared before the caches, so it is constructed before any cache that is given it;
// moving its declaration below them would break that.
ClientPool::ClientPool(const ClientPoolConfig& config, std::size_t cacheEntries)
    : m_pool(net::DefaultSocketFactory::instance(), base::Singleton<net::DefaultResolver>::instance(), config),
      m_batvPolicy(m_pool, base::Timeout(SHORT_TIMEOUT), cacheEntries),
      m_blacklist(m_pool, base::Timeout(SHORT_TIMEOUT), cacheEntries),
      m_certificate(m_pool, base::Timeout(LONG_TIMEOUT), cacheEntries),
      m_feature(m_pool, base::Timeout(SHORT_TIMEOUT), cacheEntries),
      m_localDomain(m_pool, base::Timeout(SHORT_TIMEOUT), cacheEntries),
      m_mailAction(m_pool, base::Timeout(SHORT_TIMEOUT), cacheEntries),
      m_recipient(m_pool, base::Timeout(SHORT_TIMEOUT), cacheEntries),
      m_tlsPolicy(m_pool, base::Timeout(SHORT_TIMEOUT), cacheEntries),
      m_ipBlock(m_pool, base::Timeout(SHORT_TIMEOUT), cacheEntries)
{
}

ClientPool::~ClientPool() = default;

void ClientPool::flush()
{
    // Connections close first, then every cache is emptied, so the next question of any kind goes
    // to the servers again.
    m_pool.flush();
    m_batvPolicy.clear();
    m_blacklist.clear();
    m_certificate.clear();
    m_feature.clear();
    m_localDomain.clear();
    m_mailAction.clear();
    m_recipient.clear();
    m_tlsPolicy.clear();
    m_ipBlock.clear();
}

std::size_t ClientPool::cached() const
{
    // Nine sizes read one after another under separate locks, so under concurrent queries the sum
    // can mix moments.
    return m_batvPolicy.size() + m_blacklist.size() + m_certificate.size() + m_feature.size() +
           m_localDomain.size() + m_mailAction.size() + m_recipient.size() + m_tlsPolicy.size() + m_ipBlock.size();
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
