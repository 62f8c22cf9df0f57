// Makes and checks the connections of one guardline server for a shared
// pool. create() connects to the server from any local address within the
// connect time-out and runs the version handshake (the client's protocol
// id, no peer id) under a deadline of the same time-out; a server that
// answers with any code other than 0 is refused with ProtocolIncompatible
// and the connection is closed. Connect failures, time-outs and
// undecodable answers pass through as io::IoException. check() is the
// connection's isAlive(): false for a connection the server closed or sent
// unasked data on, ProtocolOutOfSync for bytes left in its buffer. The
// socket factory is used, not owned, and must outlive this factory.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libguardline/GuardlineClient.h"
#include "libnet/SocketAddress.h"
#include "libthread/SharedPoolFactory.h"

#include <cstdint>

namespace tamrix {
namespace net {
class SocketFactory;
}

namespace guardline {

class GuardlineClientFactory : public thread::SharedPoolFactory<GuardlineClient> {
public:
    GuardlineClientFactory(net::SocketFactory& factory, const net::SocketAddress& server,
                           const base::Timeout& connectTimeout, unsigned int protocolId);
    ~GuardlineClientFactory() override;

    // A new connection that passed the version handshake.
    base::SharedPtr<GuardlineClient> create() override;
    bool check(GuardlineClient& client) override;

    const net::SocketAddress& server() const { return m_server; }

private:
    net::SocketFactory& m_factory;
    net::SocketAddress m_server;
    base::Timeout m_connectTimeout;
    std::uint32_t m_protocolId;
};

} // namespace guardline
} // namespace tamrix
