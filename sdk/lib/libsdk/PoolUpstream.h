// The proxy's way to the configured servers: a classification-database
// client pool, with its server choice, retries and failover, made by
// open() where it is used (the proxy child: a pool's wake-up descriptors
// must be made after the child has closed what it inherited). A response
// with an error status is handed back as it came, so that the proxy's
// client raises what it would have raised talking to the server itself.
#pragma once

#include "libbase/UniquePtr.h"
#include "libsdk/ProxyUpstream.h"
#include "libsvproto/SvdbClientPoolConfig.h"

namespace tamrix {
namespace net {
class Resolver;
class SocketFactory;
} // namespace net
namespace svproto {
class SvdbClientPool;
}

namespace sdk {

class PoolUpstream : public ProxyUpstream {
public:
    // The factory and resolver are not owned and outlive this.
    PoolUpstream(net::SocketFactory& socketFactory, net::Resolver& resolver,
                 const svproto::SvdbClientPoolConfig& config);
    ~PoolUpstream() override;

    void open();

    // sdk::ProxyUpstream; open() must have run.
    void query(const svproto::Request& request, svproto::Response& response) override;

private:
    net::SocketFactory& m_socketFactory;
    net::Resolver& m_resolver;
    const svproto::SvdbClientPoolConfig m_config;
    base::UniquePtr<svproto::SvdbClientPool> m_pool;
};

} // namespace sdk
} // namespace tamrix
