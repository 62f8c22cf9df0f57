/*
 * Adapts a plain socket decorator to TLS sockets.
 */
#include "libssl/UpgradeSocketDecorator.h"

#include "libnet/SocketDecorator.h"
#include "libssl/SecureSocketWrapper.h"

namespace tamrix {
namespace ssl {

UpgradeSocketDecorator::UpgradeSocketDecorator(base::SharedPtr<net::SocketDecorator> decorator)
    : m_decorator(decorator)
{
}

UpgradeSocketDecorator::~UpgradeSocketDecorator() = default;

base::SharedPtr<SecureSocket> UpgradeSocketDecorator::apply(base::SharedPtr<SecureSocket> secure)
{
    // The plain decorator takes the TLS socket as an ordinary socket; data then flows through its
    // result, and TLS calls still reach secure.
    base::SharedPtr<net::Socket> decorated = m_decorator->apply(secure);
    return base::make_shared<SecureSocketWrapper>(secure, decorated);
}

} // namespace ssl
} // namespace tamrix
