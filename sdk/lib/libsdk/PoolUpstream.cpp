/*
 * Keeps the factory and resolver references and a copy of the pool configuration until open()
 * builds the pool; query then hands each request straight to that pool.
 */
#include "libsdk/PoolUpstream.h"

#include "libdebug/Assert.h"
#include "libsvproto/SvdbClientPool.h"

namespace tamrix {
namespace sdk {

PoolUpstream::PoolUpstream(net::SocketFactory& socketFactory, net::Resolver& resolver,
                           const svproto::SvdbClientPoolConfig& config)
    : m_socketFactory(socketFactory), m_resolver(resolver), m_config(config)
{
}

PoolUpstream::~PoolUpstream() = default;

void PoolUpstream::open()
{
    // Replaces any pool an earlier open() made.
    m_pool.reset(new svproto::SvdbClientPool(m_socketFactory, m_resolver, m_config));
}

void PoolUpstream::query(const svproto::Request& request, svproto::Response& response)
{
    // query before open() would have no pool to use.
    TAMRIX_ASSERT(!m_pool.empty());
    m_pool->query(request, response);
}

} // namespace sdk
} // namespace tamrix
