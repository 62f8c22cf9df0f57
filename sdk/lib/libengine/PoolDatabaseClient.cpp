/*
 * Forwards each DatabaseClient query and flush unchanged to the svproto::SvdbClientPool that the
 * constructor builds from the given socket factory, resolver and configuration. The pool is held
 * in a unique pointer, so it is destroyed with this client.
 */
#include "libengine/PoolDatabaseClient.h"

#include "libsvproto/NocRequest.h"
#include "libsvproto/NocResponse.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/SvdbClientPool.h"
#include "libsvproto/UpdateRequest.h"
#include "libsvproto/UpdateResponse.h"

namespace tamrix {
namespace engine {

PoolDatabaseClient::PoolDatabaseClient(net::SocketFactory& socketFactory, net::Resolver& resolver,
                                       const svproto::SvdbClientPoolConfig& config)
    : m_pool(new svproto::SvdbClientPool(socketFactory, resolver, config))
{
}

PoolDatabaseClient::~PoolDatabaseClient() = default;

void PoolDatabaseClient::report(const svproto::ReportRequest& request, svproto::ReportResponse& response)
{
    // Nothing here catches, so any exception the pool throws reaches the caller as it is.
    m_pool->report(request, response);
}

void PoolDatabaseClient::fetchUpdate(const svproto::UpdateRequest& request, svproto::UpdateResponse& response)
{
    m_pool->fetchUpdate(request, response);
}

void PoolDatabaseClient::nocReport(const svproto::NocRequest& request, svproto::NocResponse& response)
{
    m_pool->nocReport(request, response);
}

void PoolDatabaseClient::flush()
{
    m_pool->flush();
}

} // namespace engine
} // namespace tamrix
