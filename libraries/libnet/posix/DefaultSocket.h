// A connected stream socket over one non-blocking descriptor (TCP over IPv4
// or IPv6, or one end of a local socket pair). recv and send make the system
// call at once and, when it would block, wait through the socket's bound
// wait and try again, so the wait decides whether a thread blocks or a fiber
// parks. Sends never raise SIGPIPE: writing to a closed connection fails
// with EPIPE. Failed calls throw io::IoException naming the call; time-outs
// come from the wait as OperationTimedOut. Addresses of IPv4 clients of an
// IPv6 socket are reported as IPv4.
//
// Sockets are handed out only through create(): its pointer's policy
// (Delete) closes the descriptor; the destructor closes nothing.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/Socket.h"

namespace tamrix {
namespace base {
template <class T>
class Guard;
}

namespace net {

class DefaultSocket : public Socket {
public:
    // Closes the descriptor, if any, after deleting the socket; a failure
    // of close is thrown ("close") once the socket is gone.
    struct Delete {
        void operator()(DefaultSocket* socket) const;
    };

    // Takes the descriptor over from the guard once the owning pointer
    // stands; until then the guard still closes it on failure.
    static base::SharedPtr<Socket> create(Wait& wait, base::Guard<int>& descriptor);

    explicit DefaultSocket(Wait& wait);
    ~DefaultSocket() override;

    using Socket::recv;
    using Socket::send;

    std::size_t blockSize() const override;
    SocketAddress peerAddress() const override;
    SocketAddress localAddress() const override;
    void shutdown(IoFlags directions) override;
    std::size_t recv(void* buffer, std::size_t size, base::Timeout* timeout) override;
    std::size_t send(const void* data, std::size_t size, base::Timeout* timeout) override;
    int handle() const override { return m_fd; }

private:
    int m_fd;
};

} // namespace net
} // namespace tamrix
