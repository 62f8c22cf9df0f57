// Makes a ConnectionProxy for every connection the proxy child's server
// accepts, all over one upstream and one set of settings.
#pragma once

#include "libsdk/ProxySettings.h"
#include "libserver/ProtocolFactory.h"

namespace tamrix {
namespace sdk {

class ProxyUpstream;

class ConnectionProxyFactory : public server::ProtocolFactory {
public:
    // The upstream is not owned and outlives the factory's connections.
    ConnectionProxyFactory(ProxyUpstream& upstream, const ProxySettings& settings);
    ~ConnectionProxyFactory() override;

    // server::ProtocolFactory
    base::SharedPtr<server::Protocol> create(base::SharedPtr<net::Socket> socket) override;

private:
    ProxyUpstream& m_upstream;
    const ProxySettings m_settings;
};

} // namespace sdk
} // namespace tamrix
