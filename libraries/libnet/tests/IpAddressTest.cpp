#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace tamrix;
using net::IpAddress;
using net::Netmask;

namespace {

std::string invalidMessage(const std::string& text)
{
    try {
        IpAddress address(text);
        return "parsed as " + address.toString();
    } catch (const debug::InvalidArgumentException& e) {
        return e.message();
    }
}

} // namespace

TEST(IpAddressTest, ParsesAndPrintsIpv4)
{
    const std::map<std::string, std::string> cases = {
        {"192.168.000.001", "192.168.0.1"},
        {"+1.2.3.4", "1.2.3.4"},
        {"010.0.0.255", "10.0.0.255"},
        {"0.0.0.0", "0.0.0.0"},
    };
    for (const auto& c : cases) {
        const IpAddress address(c.first);
        EXPECT_EQ(address.version(), net::IPV4) << c.first;
        EXPECT_EQ(address.size(), 4u);
        EXPECT_EQ(address.toString(), c.second) << c.first;
        // Nothing but the first four bytes may be set: the map keys and the
        // scopes compare all sixteen.
        for (std::size_t i = 4; i < 16; ++i)
            EXPECT_EQ(address.data()[i], 0) << c.first;
    }
    EXPECT_EQ(IpAddress("10.0.0.1"), IpAddress(uint32_t(167772161)));
    EXPECT_EQ(IpAddress("10.0.0.1").toInt(), 167772161u);
}

TEST(IpAddressTest, RefusesBadIpv4)
{
    for (const char* text : {"1.2.3", "1.2.3.4.5", "1..2.3", "256.1.1.1", "", "1.2.3.-0",
                             "1.2.3.4 ", " 1.2.3.4", "1.2.3.0x4", "a.b.c.d", "1.2.3.4."})
        EXPECT_EQ(invalidMessage(text), "Invalid IP address") << text;
}

TEST(IpAddressTest, ParsesAndPrintsIpv6)
{
    const std::map<std::string, std::string> cases = {
        {"::", "::"},
        {"::1", "::1"},
        {"1::", "1::"},
        {"1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
        {"1:2:3:4:5:6:7:8:", "1:2:3:4:5:6:7:8"},
        {":1:2:3:4:5:6:7:8", "1:2:3:4:5:6:7:8"},
        {"1:2:3:4:5:6:7::8", "1:2:3:4:5:6:7:8"},
        {"1:0:2:3:4:5:6:7", "1::2:3:4:5:6:7"},
        {"2001:db8:0:0:1:0:0:1", "2001:db8::1:0:0:1"},
        {"2001:0:0:1:0:0:0:1", "2001:0:0:1::1"},
        {"2001:DB8::1", "2001:db8::1"},
        {"0001:00000000000002::", "1:2::"},
        {"::ffff:102:304", "::ffff:102:304"},
        {"fe80::", "fe80::"},
        {"1:2:3:4:5:6:7:0", "1:2:3:4:5:6:7::"},
        {"0:1:2:3:4:5:6:7", "::1:2:3:4:5:6:7"},
    };
    for (const auto& c : cases) {
        const IpAddress address(c.first);
        EXPECT_EQ(address.version(), net::IPV6) << c.first;
        EXPECT_EQ(address.size(), 16u);
        EXPECT_EQ(address.toString(), c.second) << c.first;
        EXPECT_EQ(IpAddress(address.toString()), address) << c.first;
    }
    EXPECT_EQ(IpAddress("::"), IpAddress::ANY_V6);
    EXPECT_EQ(IpAddress("::1"), IpAddress::LOCALHOST_V6);
    EXPECT_EQ(IpAddress("ffff:ffff:ffff:ffff:ffff:ffff:ffff:ffff"), IpAddress::BROADCAST_V6);
    const unsigned char bytes[16] = {0x20, 0x01, 0x0d, 0xb8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
    EXPECT_EQ(IpAddress("2001:db8::1"), IpAddress(bytes, 16));
}

TEST(IpAddressTest, RefusesBadIpv6)
{
    for (const char* text : {"1:2:3:4:5:6:7", "1::2::3", ":::", ":", "12345::1", "1::g",
                             "::ffff:1.2.3.4", "fe80::1%eth0", "1:2:3:4:5:6:7:8:9",
                             "1:2:3:4:5:6:7:8::9", "1::-1", "[::1]", "1:2:3:4::5:6:7:8:9"})
        EXPECT_EQ(invalidMessage(text), "Invalid IP6 address") << text;
}

TEST(IpAddressTest, RawBytesHexAndIntConversions)
{
    const unsigned char bytes[5] = {127, 0, 0, 1, 9};
    EXPECT_EQ(IpAddress(bytes, 4), IpAddress::LOCALHOST);
    EXPECT_THROW(IpAddress(bytes, 5), debug::InvalidArgumentException);
    EXPECT_THROW(IpAddress(bytes, 0), debug::InvalidArgumentException);

    EXPECT_EQ(IpAddress::LOCALHOST.toHexString(), "7f000001");
    EXPECT_EQ(IpAddress::LOCALHOST_V6.toHexString(), std::string(31, '0') + "1");
    EXPECT_EQ(IpAddress::BROADCAST.toString(), "255.255.255.255");
    EXPECT_EQ(IpAddress::BROADCAST.toInt(), 0xFFFFFFFFu);
    try {
        IpAddress::ANY_V6.toInt();
        FAIL() << "no exception";
    } catch (const debug::InvalidArgumentException& e) {
        EXPECT_EQ(e.message(), "Not an IP4 address");
    }
    try {
        IpAddress(bytes, 3);
        FAIL() << "no exception";
    } catch (const debug::InvalidArgumentException& e) {
        EXPECT_EQ(e.message(), "invalid ip address size");
    }
}

TEST(IpAddressTest, OrdersIpv4BeforeIpv6ThenByUnsignedBytes)
{
    EXPECT_LT(IpAddress("255.255.255.255"), IpAddress("::"));
    EXPECT_FALSE(IpAddress("::") < IpAddress("255.255.255.255"));
    EXPECT_LT(IpAddress("1.2.3.4"), IpAddress("1.2.3.200"));
    EXPECT_LT(IpAddress("127.255.0.0"), IpAddress("128.0.0.0"));
    EXPECT_LT(IpAddress("::1"), IpAddress("8000::"));
    EXPECT_NE(IpAddress(net::IPV4), IpAddress(net::IPV6));

    IpAddress a("1.2.3.4");
    IpAddress b("::2");
    a.swap(b);
    EXPECT_EQ(a, IpAddress("::2"));
    EXPECT_EQ(b, IpAddress("1.2.3.4"));
}

TEST(NetmaskTest, PrefixClearsHostBitsAndCovers)
{
    const Netmask net(IpAddress("10.1.2.3"), 8);
    EXPECT_EQ(net.network(), IpAddress("10.0.0.0"));
    EXPECT_EQ(net.bits(), 8u);
    EXPECT_EQ(net.toString(), "10.0.0.0/8");
    EXPECT_TRUE(net.covers(IpAddress("10.200.0.1")));
    EXPECT_FALSE(net.covers(IpAddress("11.0.0.1")));
    EXPECT_FALSE(net.covers(IpAddress("::a01:203")));
    EXPECT_FALSE(net.covers(IpAddress("::ffff:a01:203")));

    // A prefix ending inside a byte compares only its high bits.
    const Netmask odd(IpAddress("192.168.1.130"), 25);
    EXPECT_EQ(odd.network(), IpAddress("192.168.1.128"));
    EXPECT_TRUE(odd.covers(IpAddress("192.168.1.255")));
    EXPECT_FALSE(odd.covers(IpAddress("192.168.1.127")));

    const Netmask v6(IpAddress("fe80::1234"), 10);
    EXPECT_EQ(v6.toString(), "fe80::/10");
    EXPECT_TRUE(v6.covers(IpAddress("febf::1")));
    EXPECT_FALSE(v6.covers(IpAddress("fec0::1")));
    EXPECT_FALSE(v6.covers(IpAddress("254.128.0.0")));
}

TEST(NetmaskTest, DefaultHostAndOverlongPrefixes)
{
    EXPECT_TRUE(Netmask().covers(IpAddress("1.2.3.4")));
    EXPECT_TRUE(Netmask().covers(IpAddress::BROADCAST));
    EXPECT_FALSE(Netmask().covers(IpAddress::ANY_V6));
    EXPECT_TRUE(Netmask::ANY_V6.covers(IpAddress("2001:db8::1")));
    EXPECT_FALSE(Netmask::ANY_V6.covers(IpAddress::ANY));

    const Netmask host(IpAddress("1.2.3.4"));
    EXPECT_EQ(host.bits(), 32u);
    EXPECT_TRUE(host.covers(IpAddress("1.2.3.4")));
    EXPECT_FALSE(host.covers(IpAddress("1.2.3.5")));
    EXPECT_EQ(Netmask(IpAddress("::1")).bits(), 128u);

    const Netmask overlong(IpAddress("1.2.3.4"), 200);
    EXPECT_EQ(overlong.bits(), 200u);
    EXPECT_EQ(overlong.network(), IpAddress("1.2.3.4"));
    EXPECT_TRUE(overlong.covers(IpAddress("1.2.3.4")));
    EXPECT_FALSE(overlong.covers(IpAddress("1.2.3.5")));
    EXPECT_EQ(overlong.mask(), IpAddress::BROADCAST);
}

TEST(NetmaskTest, FromMask)
{
    const Netmask net(IpAddress("1.2.3.200"), IpAddress("255.255.255.128"));
    EXPECT_EQ(net.bits(), 25u);
    EXPECT_EQ(net.network(), IpAddress("1.2.3.128"));
    EXPECT_EQ(Netmask(IpAddress("1.2.3.4"), IpAddress("0.0.0.0")).bits(), 0u);
    EXPECT_EQ(Netmask(IpAddress("1.2.3.4"), IpAddress("255.255.255.255")).bits(), 32u);
    EXPECT_EQ(Netmask(IpAddress("::1"), IpAddress("ffff:ffff:ffff:ffff::")).bits(), 64u);
    EXPECT_EQ(Netmask(IpAddress("::1"), IpAddress::BROADCAST_V6).bits(), 128u);

    const std::map<std::string, std::string> bad = {
        {"255.255.0.255", "Invalid netmask"},
        {"255.0.255.0", "Invalid netmask"},
        {"255.255.255.1", "Invalid netmask"},
        {"255.255.15.0", "Invalid netmask"},
        {"0.0.0.1", "Invalid netmask"},
        {"ffff::", "IP version mismatch"},
    };
    for (const auto& c : bad) {
        try {
            Netmask(IpAddress("1.2.3.4"), IpAddress(c.first));
            ADD_FAILURE() << c.first << " accepted";
        } catch (const debug::InvalidArgumentException& e) {
            EXPECT_EQ(e.message(), c.second) << c.first;
        }
    }
}

TEST(NetmaskTest, MaskAndOrdering)
{
    EXPECT_EQ(Netmask(IpAddress("1.2.3.4"), 0).mask(), IpAddress("0.0.0.0"));
    EXPECT_EQ(Netmask(IpAddress("1.2.3.4"), 32).mask(), IpAddress("255.255.255.255"));
    EXPECT_EQ(Netmask(IpAddress("1.2.3.4"), 20).mask(), IpAddress("255.255.240.0"));
    EXPECT_EQ(Netmask(IpAddress("::1"), 64).mask(), IpAddress("ffff:ffff:ffff:ffff::"));
    EXPECT_EQ(Netmask(IpAddress("::1"), 64).mask().version(), net::IPV6);

    // Shorter prefix first, whatever the address.
    EXPECT_LT(Netmask(IpAddress("::"), 8), Netmask(IpAddress("1.0.0.0"), 16));
    EXPECT_LT(Netmask(IpAddress("1.0.0.0"), 8), Netmask(IpAddress("2.0.0.0"), 8));
    EXPECT_FALSE(Netmask(IpAddress("1.2.0.0"), 8) < Netmask(IpAddress("1.0.0.0"), 8));
}
