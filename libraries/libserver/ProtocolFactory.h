// Makes the protocol for each accepted socket of a server. init() is called
// once when the accept loop starts and cleanup() once when it has ended;
// both do nothing unless a factory needs them. A failure of create counts
// as one error of the server and drops the connection. A server that
// refuses clients it cannot serve (ServerConfig::refuseOverLimit) gives
// refuse() each connection it takes only to turn it away (over its limit,
// or taken on its spare descriptor when the process had no other): the
// factory may tell the client so in a few bytes written without
// waiting, and the connection is closed when it returns; its failures are
// ignored. The base version writes nothing.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"

namespace tamrix {
namespace net {
class Socket;
}

namespace server {

class Protocol;

class ProtocolFactory : public base::Virtual {
public:
    ~ProtocolFactory() override;

    virtual base::SharedPtr<Protocol> create(base::SharedPtr<net::Socket> socket) = 0;
    virtual void init();
    virtual void cleanup();
    virtual void refuse(net::Socket& socket);
};

} // namespace server
} // namespace tamrix
