// The classification database over the network: the typed queries of an
// svproto::SvdbClientPool, which this client owns.
#pragma once

#include "libbase/UniquePtr.h"
#include "libengine/DatabaseClient.h"

namespace tamrix {
namespace net {
class Resolver;
class SocketFactory;
} // namespace net
namespace svproto {
class SvdbClientPool;
struct SvdbClientPoolConfig;
} // namespace svproto

namespace engine {

class PoolDatabaseClient : public DatabaseClient {
public:
    PoolDatabaseClient(net::SocketFactory& socketFactory, net::Resolver& resolver,
                       const svproto::SvdbClientPoolConfig& config);
    ~PoolDatabaseClient() override;
    PoolDatabaseClient(const PoolDatabaseClient&) = delete;
    PoolDatabaseClient& operator=(const PoolDatabaseClient&) = delete;

    // engine::DatabaseClient
    void report(const svproto::ReportRequest& request, svproto::ReportResponse& response) override;
    void fetchUpdate(const svproto::UpdateRequest& request, svproto::UpdateResponse& response) override;
    void nocReport(const svproto::NocRequest& request, svproto::NocResponse& response) override;
    void flush() override;

    svproto::SvdbClientPool& pool() { return *m_pool; }

private:
    base::UniquePtr<svproto::SvdbClientPool> m_pool;
};

} // namespace engine
} // namespace tamrix
