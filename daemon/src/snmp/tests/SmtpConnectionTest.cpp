// The local address that the connection tables read from a connection id
// as the SMTP layers build it.
#include "snmp/SmtpConnection.h"

#include "libbase/StringTools.h"
#include "libnet/IpAddress.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace sorvane {
namespace snmp {
namespace {

TEST(SmtpConnectionTest, LocalAddressComesFromTheIdsHexField)
{
    const net::SocketAddress local(net::IpAddress("192.0.2.10"), 25);
    const net::SocketAddress peer(net::IpAddress("2001:db8::7"), 40000);
    // Inbound ids carry the local address first, outbound ids the peer.
    const std::string inbound = base::generateUniqueId(local.hexCoded() + "-" + peer.hexCoded());
    const std::string outbound = base::generateUniqueId(peer.hexCoded() + "-" + local.hexCoded());
    EXPECT_EQ(local, SmtpConnection::localAddressOf(inbound, mgmt::DIRECTION_IN));
    EXPECT_EQ(local, SmtpConnection::localAddressOf(outbound, mgmt::DIRECTION_OUT));
    EXPECT_EQ(peer, SmtpConnection::localAddressOf(outbound, mgmt::DIRECTION_IN));
}

TEST(SmtpConnectionTest, UndecodableIdsGiveTheUnspecifiedAddress)
{
    for (const char* id : {"", "conn-1", "5f000000-0001", "5f000000-0001-c000020a0019", "5f000000-0001-zz00020a0019-x",
                           "5f000000-0001-c000020a001-x", "127.0.0.1:25"}) {
        const net::SocketAddress address = SmtpConnection::localAddressOf(id, mgmt::DIRECTION_OUT);
        EXPECT_EQ(net::SocketAddress(), address) << id;
    }
    EXPECT_EQ(net::SocketAddress(net::IpAddress("192.0.2.10"), 25),
              SmtpConnection::localAddressOf("5f000000-0001-c000020a0019", mgmt::DIRECTION_IN));
}

} // namespace
} // namespace snmp
} // namespace sorvane
} // namespace tamrix
