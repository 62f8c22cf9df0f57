/*
 * Builds one ConnectionProxy for each accepted socket. Each proxy shares the factory's upstream
 * reference and takes its own copy of the settings stored when the factory was made.
 */
#include "libsdk/ConnectionProxyFactory.h"

#include "libsdk/ConnectionProxy.h"

namespace tamrix {
namespace sdk {

ConnectionProxyFactory::ConnectionProxyFactory(ProxyUpstream& upstream, const ProxySettings& settings)
    : m_upstream(upstream), m_settings(settings)
{
}

ConnectionProxyFactory::~ConnectionProxyFactory() = default;

base::SharedPtr<server::Protocol> ConnectionProxyFactory::create(base::SharedPtr<net::Socket> socket)
{
    return base::SharedPtr<server::Protocol>(new ConnectionProxy(socket, m_upstream, m_settings));
}

} // namespace sdk
} // namespace tamrix
