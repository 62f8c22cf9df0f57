/*
 * Non-virtual helpers that end in the pure virtual three-argument open: the two-address form adds
 * default-constructed options, and the options-only form uses SocketAddress::ANY as peer, which
 * leaves the socket unconnected.
 */
#include "libnet/DatagramSocketFactory.h"

#include "libnet/DatagramSocket.h"
#include "libnet/SocketAddress.h"

namespace tamrix {
namespace net {

DatagramSocketFactory::DatagramSocketFactory(Wait& wait) : m_wait(wait)
{
}

DatagramSocketFactory::~DatagramSocketFactory() = default;

base::SharedPtr<DatagramSocket> DatagramSocketFactory::open(const SocketAddress& local, const SocketAddress& peer)
{
    return open(local, peer, DatagramSocketOptions());
}

base::SharedPtr<DatagramSocket> DatagramSocketFactory::open(const SocketAddress& local,
                                                            const DatagramSocketOptions& options)
{
    return open(local, SocketAddress::ANY, options);
}

int DatagramSocketFactory::getHandle(const DatagramSocket& socket)
{
    // Static, so code holding only a socket can reach its descriptor through the factory.
    return Waitable::getHandle(socket);
}

} // namespace net
} // namespace tamrix
