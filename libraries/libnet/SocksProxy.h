// A socket factory that reaches its destinations through a SOCKS5 proxy
// (RFC 1928 CONNECT), optionally logging in with a user name and password
// (RFC 1929). Given the factory that reaches the proxy (not owned: the
// caller keeps it alive) and the proxy's address; produces sockets that
// carry the destination's byte stream, report the destination as their peer
// and the proxy's bound address as their local address. The whole exchange
// with the proxy runs within the time-out of open. Failures are
// io::IoException: "SOCKS connect failed: ..." when the proxy cannot be
// reached, the SOCKS5 texts when it refuses or answers wrongly,
// io::ParseFailed "Premature EOF" when it closes in the middle of a reply,
// OperationTimedOut when it is too slow; the proxy connection is closed on
// every failure. Listeners are not proxied.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/SocketAddress.h"
#include "libnet/SocketFactoryWrapper.h"

#include <string>
#include <utility>

namespace tamrix {
namespace net {

class HostPort;

class SocksProxy : public SocketFactoryWrapper {
public:
    SocksProxy(SocketFactory& factory, const SocketAddress& proxy);
    ~SocksProxy() override;

    // Either text of 256 bytes or more throws io::IoException "Invalid
    // SOCKS5 credentials" and keeps the old ones. An empty user name turns
    // authentication off. Not to be called while an open runs.
    void setAuthCredentials(const std::string& user, const std::string& password);

    using SocketFactory::open;
    // local and timeout apply to the connection to the proxy; the time-out
    // also bounds the SOCKS5 exchange that follows.
    base::SharedPtr<Socket> open(const SocketAddress& destination, const SocketAddress& local,
                                 const base::Timeout& timeout) override;
    // The proxy resolves the name. The socket's peer address is 0.0.0.0
    // with the destination's port, since the address stays unknown here. A
    // host name that is empty or longer than 255 bytes throws
    // io::IoException "Invalid SOCKS5 destination" before anything is sent.
    base::SharedPtr<Socket> open(const HostPort& destination, const SocketAddress& local,
                                 const base::Timeout& timeout);
    // The clone reports the same addresses as the original.
    base::SharedPtr<Socket> clone(base::SharedPtr<const Socket> other) override;
    // Not proxied; both ends report 0.0.0.0:0 as peer and local address.
    std::pair<base::SharedPtr<Socket>, base::SharedPtr<Socket>> socketpair() override;
    ListenerFactory& listenerFactory() override;

private:
    base::SharedPtr<Socket> connect(const std::string& target, const SocketAddress& peer,
                                    const SocketAddress& local, const base::Timeout& timeout);

    SocketAddress m_proxy;
    std::string m_user;
    std::string m_password;
};

} // namespace net
} // namespace tamrix
