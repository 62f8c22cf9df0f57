// A bound UDP socket, connected to one peer or not: sends and receives whole
// datagrams, with the sender's address on receipt and an optional target
// on sending (none: the connected peer). Every blocking step goes through
// the Wait the socket was made with, so a thread blocks or a fiber parks.
// A time-out (null: no limit) may be reduced by the time spent; when it
// passes the wait throws OperationTimedOut. A datagram longer than the
// buffer is cut to it and the rest is lost, without notice. Failed system
// calls throw io::IoException naming the call.
#pragma once

#include "libnet/Waitable.h"

#include <cstddef>

namespace tamrix {
namespace base {
class Timeout;
}

namespace net {

class SocketAddress;
class Wait;

class DatagramSocket : public Waitable {
public:
    explicit DatagramSocket(Wait& wait);
    ~DatagramSocket() override;

    virtual SocketAddress localAddress() const = 0;
    // Fails for a socket that is not connected.
    virtual SocketAddress peerAddress() const = 0;
    virtual void setBroadcast(bool on) = 0;
    virtual bool isBroadcast() const = 0;
    // Sizes as set: what the system reports is read back halved.
    virtual void setMaxRecvBufferSize(int size) = 0;
    virtual int getMaxRecvBufferSize() const = 0;
    virtual void setMaxSendBufferSize(int size) = 0;
    virtual int getMaxSendBufferSize() const = 0;
    // from (if not null) receives the sender's address.
    virtual std::size_t recv(void* buffer, std::size_t length, base::Timeout* timeout, SocketAddress* from) = 0;
    // A null target sends to the connected peer.
    virtual std::size_t send(const void* data, std::size_t length, base::Timeout* timeout,
                             const SocketAddress* to) = 0;

    std::size_t recv(void* buffer, std::size_t length, SocketAddress* from);
    // The caller's time-out is never changed.
    std::size_t recv(void* buffer, std::size_t length, const base::Timeout& timeout, SocketAddress* from);
    std::size_t send(const void* data, std::size_t length, const SocketAddress* to);
    std::size_t send(const void* data, std::size_t length, const base::Timeout& timeout, const SocketAddress* to);
};

} // namespace net
} // namespace tamrix
