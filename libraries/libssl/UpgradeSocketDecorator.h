// Lets a plain socket decorator (a traffic counter, for example) wrap TLS
// sockets: the data flows through what the plain decorator lays around the
// TLS socket, while certificate, cipher and renegotiation questions still
// reach the TLS socket.
#pragma once

#include "libssl/SecureSocketDecorator.h"

namespace tamrix {
namespace net {
class SocketDecorator;
}

namespace ssl {

class UpgradeSocketDecorator : public SecureSocketDecorator {
public:
    explicit UpgradeSocketDecorator(base::SharedPtr<net::SocketDecorator> decorator);
    ~UpgradeSocketDecorator() override;

    base::SharedPtr<SecureSocket> apply(base::SharedPtr<SecureSocket> secure) override;

private:
    base::SharedPtr<net::SocketDecorator> m_decorator;
};

} // namespace ssl
} // namespace tamrix
