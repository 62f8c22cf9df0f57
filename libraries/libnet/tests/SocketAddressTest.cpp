/*
 * Checks how SocketAddress parses, prints, hex-codes, compares and orders addresses, how HostPort
 * compares and swaps, and how net::Sockaddr converts to and from the system's sockaddr structures.
 * Parsing runs through the text constructor. Refusal tests compare exact exception messages
 * through the failure helper. Sockaddr tests copy the raw bytes into sockaddr_in or sockaddr_in6,
 * then check family, port and address in network byte order.
 */
#include "libnet/HostPort.h"
#include "libnet/SocketAddress.h"
#include "libnet/posix/Sockaddr.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>

#include <cstring>
#include <string>
#include <vector>

using namespace tamrix;
using net::HostPort;
using net::IpAddress;
using net::SocketAddress;

namespace {

// Returns the debug::Exception message, or "parsed as" plus the printed address when the text was
// accepted, so a wrongly accepted text shows up as a readable mismatch.
std::string failure(const std::string& text)
{
    try {
        SocketAddress address(text);
        return "parsed as " + address.toString();
    } catch (const debug::Exception& e) {
        return e.message();
    }
}

} // namespace

TEST(SocketAddressTest, ParsesTextForms)
{
    struct Case {
        const char* text;
        const char* ip;
        unsigned short port;
    };
    // The expected values show that the last colon separates the port: "::1:25" is ::1 port 25
    // even without brackets. An IPv4 address may be bracketed, and "025" reads as decimal 25, not
    // octal 21.
    const std::vector<Case> cases = {
        {"10.1.2.3:0", "10.1.2.3", 0},
        {"192.0.2.10:25", "192.0.2.10", 25},
        {"[::1]:25", "::1", 25},
        {"::1:25", "::1", 25},
        {"[10.1.2.3]:25", "10.1.2.3", 25},
        {"[2001:db8::1]:65535", "2001:db8::1", 65535},
        {"10.1.2.3:025", "10.1.2.3", 25},
    };
    for (const Case& c : cases) {
        const SocketAddress address(c.text);
        EXPECT_EQ(address.ip(), IpAddress(c.ip)) << c.text;
        EXPECT_EQ(address.port(), c.port) << c.text;
    }
    // The std::string and C string constructors must parse to equal addresses.
    EXPECT_EQ(SocketAddress(std::string("1.2.3.4:5")), SocketAddress("1.2.3.4:5"));
}

TEST(SocketAddressTest, RefusesBadTexts)
{
    // A text with no colon is refused as a whole. Once there is a colon, the port parser gives its
    // own message: an empty port or "x" is not a number, 65536 is one past the largest port, and
    // -1 underflows.
    EXPECT_EQ(failure(""), "Invalid socket address");
    EXPECT_EQ(failure("10.1.2.3"), "Invalid socket address");
    EXPECT_EQ(failure("10.1.2.3:"), "not a number");
    EXPECT_EQ(failure("10.1.2.3:65536"), "numeric overflow");
    EXPECT_EQ(failure("10.1.2.3:-1"), "numeric underflow");
    EXPECT_EQ(failure("10.1.2.3:x"), "not a number");
    // An empty address text goes to the IPv4 parser.
    EXPECT_EQ(failure("[]:25"), "Invalid IP address");
    // ":25" leaves an empty address part, like "[]", and fails the same way.
    EXPECT_EQ(failure(":25"), "Invalid IP address");
    // A bracketed address with no port gives the IPv6 parser's message, while an unclosed bracket
    // gives the general IP message.
    EXPECT_EQ(failure("[::1]"), "Invalid IP6 address");
    EXPECT_EQ(failure("[1.2.3.4:25"), "Invalid IP address");
}

TEST(SocketAddressTest, PrintsAndRoundTrips)
{
    // IPv6 is printed in brackets so its own colons stay apart from the port separator; IPv4 is
    // printed bare.
    EXPECT_EQ(SocketAddress(IpAddress("192.0.2.10"), 25).toString(), "192.0.2.10:25");
    EXPECT_EQ(SocketAddress(IpAddress("2001:db8::1"), 25).toString(), "[2001:db8::1]:25");
    EXPECT_EQ(SocketAddress::ANY_V6.toString(), "[::]:0");
    // Each text is already in printed form, so printing gives it back unchanged and reparsing
    // gives an equal address; the IPv4-mapped ::ffff:102:304 stays in IPv6 form.
    for (const char* text : {"0.0.0.0:0", "255.255.255.255:65535", "[::]:0", "[::1]:25",
                             "[2001:db8::1:0:0:1]:587", "[::ffff:102:304]:80"}) {
        const SocketAddress address(text);
        EXPECT_EQ(address.toString(), text);
        EXPECT_EQ(SocketAddress(address.toString()), address);
    }
}

TEST(SocketAddressTest, HexCoded)
{
    EXPECT_EQ(SocketAddress(IpAddress("192.0.2.10"), 25).hexCoded(), "c000020a0019");
    EXPECT_EQ(SocketAddress::ANY.hexCoded(), "000000000000");
    EXPECT_EQ(SocketAddress("[::1]:65535").hexCoded(), std::string(31, '0') + "1ffff");
}

TEST(SocketAddressTest, EqualityAndOrdering)
{
    // ANY and ANY_V6 both print with zero bytes and port 0 but are unequal, so the IP version
    // takes part in equality.
    EXPECT_EQ(SocketAddress(), SocketAddress::ANY);
    EXPECT_NE(SocketAddress::ANY, SocketAddress::ANY_V6);
    EXPECT_NE(SocketAddress("1.2.3.4:5"), SocketAddress("1.2.3.4:6"));

    // Every IPv4 address before every IPv6 one, whatever the bytes and ports.
    EXPECT_LT(SocketAddress("255.255.255.255:65535"), SocketAddress("[::]:0"));
    EXPECT_FALSE(SocketAddress("[::]:0") < SocketAddress("255.255.255.255:65535"));
    EXPECT_LT(SocketAddress("1.2.3.4:65535"), SocketAddress("1.2.3.5:0"));
    EXPECT_LT(SocketAddress("1.2.3.4:1"), SocketAddress("1.2.3.4:2"));
    EXPECT_FALSE(SocketAddress("1.2.3.4:2") < SocketAddress("1.2.3.4:2"));

    SocketAddress a("1.2.3.4:5");
    SocketAddress b("[::2]:7");
    // swap exchanges addresses of different versions; the setters then change IP and port
    // independently.
    a.swap(b);
    EXPECT_EQ(a, SocketAddress("[::2]:7"));
    EXPECT_EQ(b, SocketAddress("1.2.3.4:5"));
    b.setIp(IpAddress::LOCALHOST_V6);
    b.setPort(9);
    EXPECT_EQ(b.toString(), "[::1]:9");
}

TEST(HostPortTest, EmptyClearAndOrdering)
{
    // A HostPort is empty only with an empty host and port 0: host "" with port 25 is not empty,
    // nor is a host with port 0. clear returns it to the empty state.
    EXPECT_TRUE(HostPort().empty());
    HostPort portOnly("", 25);
    EXPECT_FALSE(portOnly.empty());
    portOnly.clear();
    EXPECT_TRUE(portOnly.empty());
    EXPECT_FALSE(HostPort("relay", 0).empty());

    // Hosts compare first, ports only on equal hosts, and a host that is a prefix sorts first
    // whatever the ports. Bytes compare as unsigned: "Z" comes before "a", and byte 0xe9 comes
    // after ASCII.
    EXPECT_LT(HostPort("a", 30), HostPort("b", 1));
    EXPECT_LT(HostPort("a", 1), HostPort("a", 2));
    EXPECT_LT(HostPort("a", 9), HostPort("ab", 1));
    EXPECT_FALSE(HostPort("ab", 1) < HostPort("a", 9));
    EXPECT_LT(HostPort("Z", 1), HostPort("a", 1));
    EXPECT_LT(HostPort("a", 1), HostPort("\xe9", 1));

    HostPort a("mx.example", 25);
    HostPort b("relay.example", 587);
    a.swap(b);
    EXPECT_EQ(a.host(), "relay.example");
    EXPECT_EQ(a.port(), 587);
    EXPECT_EQ(b, HostPort("mx.example", 25));
}

TEST(SockaddrTest, ConvertsBothFamilies)
{
    const SocketAddress v4("192.0.2.10:25");
    const net::Sockaddr sa4(v4);
    // size follows the family, while capacity is that of sockaddr_in6, the larger structure, for
    // either family.
    EXPECT_EQ(sa4.size(), sizeof(sockaddr_in));
    EXPECT_EQ(sa4.capacity(), sizeof(sockaddr_in6));
    sockaddr_in in;
    std::memcpy(&in, sa4.data(), sizeof in);
    EXPECT_EQ(in.sin_family, AF_INET);
    EXPECT_EQ(in.sin_port, htons(25));
    EXPECT_EQ(in.sin_addr.s_addr, htonl(0xC000020A));
    EXPECT_EQ(sa4.address(), v4);

    const SocketAddress v6("[2001:db8::1]:587");
    const net::Sockaddr sa6(v6);
    EXPECT_EQ(sa6.size(), sizeof(sockaddr_in6));
    sockaddr_in6 in6;
    std::memcpy(&in6, sa6.data(), sizeof in6);
    EXPECT_EQ(in6.sin6_family, AF_INET6);
    EXPECT_EQ(in6.sin6_port, htons(587));
    EXPECT_EQ(in6.sin6_flowinfo, 0u);
    EXPECT_EQ(in6.sin6_scope_id, 0u);
    EXPECT_EQ(sa6.address(), v6);

    // From the system's structures, as accept and getpeername fill them.
    EXPECT_EQ(net::Sockaddr(reinterpret_cast<const sockaddr*>(&in)).address(), v4);
    EXPECT_EQ(net::Sockaddr(reinterpret_cast<const sockaddr*>(&in6)).address(), v6);

    // No mapping: an IPv4 client on an IPv6 listener stays IPv6 here.
    const SocketAddress mapped("[::ffff:c000:20a]:25");
    EXPECT_EQ(net::Sockaddr(mapped).address(), mapped);
}

TEST(SockaddrTest, RefusesOtherFamilies)
{
    const net::Sockaddr empty;
    // A default-constructed Sockaddr has no family, so size and address fail an assertion;
    // IpVersion 0 is refused at construction.
    EXPECT_THROW(empty.size(), debug::AssertionFailed);
    EXPECT_THROW(empty.address(), debug::AssertionFailed);
    EXPECT_THROW(net::Sockaddr(SocketAddress(IpAddress(net::IpVersion(0)), 1)),
                 debug::AssertionFailed);

    sockaddr_un un{};
    un.sun_family = AF_UNIX;
    std::strcpy(un.sun_path, "/tmp/x");
    try {
        // Wrapping and converting a Unix-domain structure must throw an AssertionFailed with this
        // message.
        net::Sockaddr(reinterpret_cast<const sockaddr*>(&un)).address();
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Neither IPv4 nor IPv6");
    }
}
