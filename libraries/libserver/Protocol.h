// The handler of one accepted connection: a task that owns the connection's
// socket, serves it in run() and is asked by shutdown() (from the accept
// loop, possibly many times) to end soon. Building one without a socket is
// the assertion failure "!m_socket.empty()".
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Task.h"

namespace tamrix {
namespace net {
class Socket;
}

namespace server {

class Protocol : public base::Task {
public:
    explicit Protocol(base::SharedPtr<net::Socket> socket);
    ~Protocol() override;

    virtual void shutdown() = 0;
    virtual base::SharedPtr<net::Socket> socket() const;

private:
    base::SharedPtr<net::Socket> m_socket;
};

} // namespace server
} // namespace tamrix
