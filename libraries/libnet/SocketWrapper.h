// The base of socket decorators: holds a socket (shared) and forwards every
// operation to it unchanged, exceptions included. It waits through the
// wrapped socket's wait and reports the innermost descriptor, so waiting on
// the wrapper waits on the real connection. read and write apply the
// wrapper's own connection deadline (none when new); flush does not flush
// the wrapped socket.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/Socket.h"

namespace tamrix {
namespace net {

class SocketWrapper : public Socket {
public:
    explicit SocketWrapper(base::SharedPtr<Socket> socket);
    ~SocketWrapper() override;

    using Socket::recv;
    using Socket::send;

    std::size_t blockSize() const override;
    SocketAddress peerAddress() const override;
    SocketAddress localAddress() const override;
    void shutdown(IoFlags directions) override;
    std::size_t recv(void* buffer, std::size_t size, base::Timeout* timeout) override;
    std::size_t send(const void* data, std::size_t size, base::Timeout* timeout) override;
    int handle() const override;

    Socket& socket() { return *m_socket; }
    const Socket& socket() const { return *m_socket; }

private:
    base::SharedPtr<Socket> m_socket;
};

} // namespace net
} // namespace tamrix
