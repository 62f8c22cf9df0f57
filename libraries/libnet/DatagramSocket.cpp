/*
 * Non-virtual recv and send overloads that forward to the virtual forms taking a time-out pointer.
 * Without a time-out they pass null, meaning no limit. With one they pass a local copy, so
 * whatever the virtual deducts from it never reaches the caller.
 */
#include "libnet/DatagramSocket.h"

#include "libbase/Timeout.h"

namespace tamrix {
namespace net {

DatagramSocket::DatagramSocket(Wait& wait) : Waitable(wait)
{
}

DatagramSocket::~DatagramSocket() = default;

std::size_t DatagramSocket::recv(void* buffer, std::size_t length, SocketAddress* from)
{
    // The cast selects the pointer overload.
    return recv(buffer, length, static_cast<base::Timeout*>(nullptr), from);
}

std::size_t DatagramSocket::recv(void* buffer, std::size_t length, const base::Timeout& timeout, SocketAddress* from)
{
    base::Timeout left(timeout);
    return recv(buffer, length, &left, from);
}

std::size_t DatagramSocket::send(const void* data, std::size_t length, const SocketAddress* to)
{
    return send(data, length, static_cast<base::Timeout*>(nullptr), to);
}

std::size_t DatagramSocket::send(const void* data, std::size_t length, const base::Timeout& timeout,
                                 const SocketAddress* to)
{
    base::Timeout left(timeout);
    return send(data, length, &left, to);
}

} // namespace net
} // namespace tamrix
