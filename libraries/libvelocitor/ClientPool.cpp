/*
 * Wires the pool together; m_config is declared first, so it is copied before the factory and the
 * pool are built from it.
 */
#include "libvelocitor/ClientPool.h"

namespace tamrix {
namespace velocitor {

ClientPool::ClientPool(net::SocketFactory& factory, net::Resolver& resolver, const ClientPoolConfig& config)
    : m_config(config),
      m_factory(factory, resolver, m_config),
      m_event(factory),
      m_pool(m_factory, m_event, m_config.averageTime, m_config.initialPoolSize)
{
    // Applied after construction, as the pool's constructor takes only the average time and
    // starting size.
    m_pool.setMaximum(m_config.maxPoolSize);
}

ClientPool::~ClientPool() = default;

std::uint64_t ClientPool::size() const
{
    return m_pool.size();
}

void ClientPool::flush()
{
    m_pool.flush();
}

} // namespace velocitor
} // namespace tamrix
