// How the velocitor client pool makes and checks its connections. create()
// walks the servers by priority (ascending; the hosts of one priority and
// the addresses of one host in a new random order on every call), skips
// addresses parked after a failure, connects within the connect time-out and
// runs the setup handshake on the new socket within that time-out counted
// afresh: the client's ProtocolSetup as packet 1 with sequence 0, the
// server's answer (at most 8192 bytes) with sequence 1, whose version must
// equal the one offered (VersionMismatch otherwise). A failed address is
// parked with its failure text for the fail time-out; when no server could
// be set up, io::IoException "No server available", ": " and the last
// failure text. check() tells whether an idle client may be lent again.
// The socket factory and resolver are used, not owned, and must outlive the
// factory. Both operations may run on several threads at once.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libthread/SharedPoolFactory.h"
#include "libvelocitor/Client.h"

namespace tamrix {
namespace net {
class Resolver;
class SocketFactory;
} // namespace net

namespace velocitor {

struct ClientPoolConfig;

class ClientFactory : public thread::SharedPoolFactory<Client> {
public:
    ClientFactory(net::SocketFactory& factory, net::Resolver& resolver, const ClientPoolConfig& config);
    ~ClientFactory() override;

    base::SharedPtr<Client> create() override;
    bool check(Client& client) override;

private:
    class Implementation;

    base::UniquePtr<Implementation> m_impl;
};

} // namespace velocitor
} // namespace tamrix
