/*
 * Tests the SocketProbe helpers on real sockets. isIdle is true only when nothing waits to be
 * read, counting the bytes the caller already buffered (its second argument). peerAddressOrAny
 * gives a socket's peer or the default address when there is none.
 */
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include "libbase/Timeout.h"
#include "libnet/IoFlag.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libnet/SocketProbe.h"

#include <gtest/gtest.h>

#include <utility>

namespace tamrix {
namespace net {
namespace {

typedef base::SharedPtr<Socket> SocketPtr;

TEST(SocketProbeTest, IdleOnlyWhileNothingWaitsToBeRead)
{
    std::pair<SocketPtr, SocketPtr> pair = DefaultSocketFactory::instance().socketpair();
    EXPECT_TRUE(isIdle(*pair.first, 0));
    // Bytes the caller's stream already holds count as unasked data.
    EXPECT_FALSE(isIdle(*pair.first, 1));

    pair.second->send("x", 1);
    EXPECT_FALSE(isIdle(*pair.first, 0));
    char byte = 0;
    ASSERT_EQ(1u, pair.first->recv(&byte, 1));
    EXPECT_TRUE(isIdle(*pair.first, 0));

    // The end of the stream.
    pair.second->shutdown(IoFlags(IO_WRITE));
    // An orderly shutdown of the writer makes the reader non-idle, as end of stream is readable.
    EXPECT_FALSE(isIdle(*pair.first, 0));
}

TEST(SocketProbeTest, PeerAddressOrAny)
{
    std::pair<SocketPtr, SocketPtr> pair = DefaultSocketFactory::instance().socketpair();
    // The pair's end gives the default address.
    EXPECT_EQ(SocketAddress(), peerAddressOrAny(*pair.first));

    base::SharedPtr<Listener> listener =
        DefaultListenerFactory::instance().listen(SocketAddress(IpAddress("127.0.0.1"), 0), 8);
    SocketPtr client = DefaultSocketFactory::instance().open(listener->localAddress(), SocketAddress::ANY,
                                                             base::Timeout(2.0));
    SocketPtr server = listener->accept(base::Timeout(2.0));
    // Over TCP on the loopback, each end's peer is the other end's local address.
    EXPECT_EQ(listener->localAddress(), peerAddressOrAny(*client));
    EXPECT_EQ(client->localAddress(), peerAddressOrAny(*server));
}

} // namespace
} // namespace net
} // namespace tamrix
