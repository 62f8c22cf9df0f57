// A UDP socket over one non-blocking descriptor (IPv4 or IPv6). send makes
// the system call at once and waits for write readiness only when it would
// block; recv waits for read readiness first, then takes one datagram
// (cut to the buffer). Addresses are reported as the system gives them:
// an IPv4 sender of an IPv6 socket keeps its mapped form, so that an answer
// can be sent back to it. Failed calls throw io::IoException naming the
// call ("sendto" for either kind of send); time-outs come from the wait.
//
// Sockets are handed out only through create(): its pointer's policy
// (Delete) closes the descriptor; the destructor closes nothing.
#pragma once

#include "libbase/SharedPtr.h"
#include "libnet/DatagramSocket.h"

namespace tamrix {
namespace base {
template <class T>
class Guard;
}

namespace net {

class DefaultDatagramSocket : public DatagramSocket {
public:
    // Closes the descriptor, if any, after deleting the socket; a failure
    // of close is thrown ("close") once the socket is gone.
    struct Delete {
        void operator()(DefaultDatagramSocket* socket) const;
    };

    // Takes the descriptor over from the guard once the owning pointer
    // stands; until then the guard still closes it on failure.
    static base::SharedPtr<DatagramSocket> create(Wait& wait, base::Guard<int>& descriptor);

    explicit DefaultDatagramSocket(Wait& wait);
    ~DefaultDatagramSocket() override;

    using DatagramSocket::recv;
    using DatagramSocket::send;

    int handle() const override { return m_fd; }
    SocketAddress localAddress() const override;
    SocketAddress peerAddress() const override;
    void setBroadcast(bool on) override;
    bool isBroadcast() const override;
    void setMaxRecvBufferSize(int size) override;
    int getMaxRecvBufferSize() const override;
    void setMaxSendBufferSize(int size) override;
    int getMaxSendBufferSize() const override;
    std::size_t recv(void* buffer, std::size_t length, base::Timeout* timeout, SocketAddress* from) override;
    std::size_t send(const void* data, std::size_t length, base::Timeout* timeout, const SocketAddress* to) override;

private:
    void setOption(int name, int value);
    int getOption(int name) const;

    int m_fd;
};

} // namespace net
} // namespace tamrix
