#include "libdns/DnsBlacklist.h"

#include "libbase/UniquePtr.h"
#include "libdns/AresError.h"
#include "libdns/DnsResolverConfig.h"
#include "libdns/Resolver.h"
#include "libdns/tests/LocalPorts.h"
#include "libdns/tests/LocalResolverFiles.h"
#include "libdns/tests/Rbldnsd.h"
#include "libdns/tests/ScriptedDnsServer.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/posix/DefaultSelectFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace dns {
namespace {

net::IpAddress ip(const char* text) { return net::IpAddress(text); }

TEST(IpAddressRangesTest, HoldAddressesBetweenFirstAndLast)
{
    IpAddressRanges ranges;
    // An empty set holds every address, IPv4 and IPv6 alike.
    EXPECT_TRUE(ranges.has(ip("192.0.2.1")));
    EXPECT_TRUE(ranges.has(ip("::1")));

    ranges.add(ip("127.0.0.2"), ip("127.0.0.11"));
    for (const char* inside : {"127.0.0.2", "127.0.0.4", "127.0.0.11"})
        EXPECT_TRUE(ranges.has(ip(inside))) << inside;
    for (const char* outside : {"127.0.0.1", "127.0.0.12", "126.255.255.255", "::7f00:4"})
        EXPECT_FALSE(ranges.has(ip(outside))) << outside;

    ranges.clear();
    ranges.add(ip("127.0.0.2"));
    EXPECT_TRUE(ranges.has(ip("127.0.0.2")));
    EXPECT_FALSE(ranges.has(ip("127.0.0.3")));

    ranges.clear();
    // A range whose first address lies after its last holds nothing, not even its ends.
    ranges.add(ip("127.0.0.11"), ip("127.0.0.2"));
    EXPECT_FALSE(ranges.has(ip("127.0.0.4")));
    EXPECT_FALSE(ranges.has(ip("127.0.0.11")));

    // Every IPv4 address lies before every IPv6 address.
    ranges.clear();
    ranges.add(ip("10.0.0.0"), ip("::1"));
    EXPECT_TRUE(ranges.has(ip("255.255.255.255")));
    EXPECT_TRUE(ranges.has(ip("::")));
    EXPECT_FALSE(ranges.has(ip("::2")));
}

// The zones of the blacklist server: the client 192.0.2.N answers as
// listed in each zone's data, "" meaning not listed.
const std::vector<std::pair<std::string, std::string>> ZONES = {
    {"z1.example", ":127.0.0.2:\n192.0.2.99\n"},
    {"z2.example", ":127.0.0.2:\n192.0.2.99\n192.0.2.98\n"},
    {"r.example",
     "192.0.2.1 :127.0.0.1:\n192.0.2.2 :127.0.0.1:\n192.0.2.3 :127.0.0.2:\n192.0.2.4 :127.255.255.254:\n"
     "192.0.2.5 :10.0.0.1:\n"},
    // A second data set of the zone: two answers for 192.0.2.2.
    {"r.example", "192.0.2.2 :127.0.0.4:\n"},
};

class DnsBlacklistTest : public testing::Test {
protected:
    void use(std::uint16_t port, const std::string& options = "")
    {
        // The text is written to the local resolver files before the Resolver is made; the
        // failing-zone test passes an options line this way.
        files.write(options);
        DnsResolverConfig config;
        config.nameservers.assign(1, net::IpAddress::LOCALHOST);
        config.port = port;
        resolver.reset(
            new Resolver(config, net::DefaultSocketFactory::instance(), net::DefaultSelectFactory::instance()));
    }

    // False when rbldnsd cannot run here; the test then skips.
    bool startRbldnsd()
    {
        // rbldnsd is set before the start is checked, since START_RBLDNSD reads rbldnsd->failure()
        // after a false return.
        rbldnsd.reset(new test::Rbldnsd(ZONES));
        if (!rbldnsd->started())
            return false;
        use(rbldnsd->port());
        return true;
    }

    // The zone that lists the client, "-" for none.
    std::string check(const std::vector<std::string>& zones, const IpAddressRanges& ranges, const char* client)
    {
        DnsBlacklistConfig config;
        config.zones = zones;
        config.ranges = ranges;
        DnsBlacklist blacklist(*resolver, config);
        // zone keeps "-" unless check writes one, and the expectation ties that to the returned
        // flag: a listed client must come with its zone.
        std::string zone = "-";
        const bool listed = blacklist.check(ip(client), &zone);
        EXPECT_EQ(listed, zone != "-") << client;
        return zone;
    }

    static IpAddressRanges range(const char* first, const char* last)
    {
        IpAddressRanges ranges;
        ranges.add(ip(first), ip(last));
        return ranges;
    }

    test::LocalResolverFiles files;
    base::UniquePtr<test::Rbldnsd> rbldnsd;
    base::UniquePtr<Resolver> resolver;
};

// A macro rather than a function, because GTEST_SKIP returns from the function it expands in,
// which must be the test body.
#define START_RBLDNSD()                                \
    do {                                               \
        if (!startRbldnsd())                           \
            GTEST_SKIP() << rbldnsd->failure();        \
    } while (0)

TEST_F(DnsBlacklistTest, ListedClientsAndTheirZone)
{
    START_RBLDNSD();
    const IpAddressRanges none;
    EXPECT_EQ("z1.example", check({"z1.example"}, none, "192.0.2.99"));
    EXPECT_EQ("-", check({"z1.example"}, none, "192.0.2.98"));
    EXPECT_EQ(1, rbldnsd->queries("99.2.0.192.z1.example"));

    // Only the second zone lists it: both are asked.
    EXPECT_EQ("z2.example", check({"z1.example", "z2.example"}, none, "192.0.2.98"));
    // Two questions, from the earlier single-zone check and this one: both reached the server.
    EXPECT_EQ(2, rbldnsd->queries("98.2.0.192.z1.example"));
    EXPECT_EQ(1, rbldnsd->queries("98.2.0.192.z2.example"));
    // Both list it: the second is not asked.
    EXPECT_EQ("z1.example", check({"z1.example", "z2.example"}, none, "192.0.2.99"));
    EXPECT_EQ(0, rbldnsd->queries("99.2.0.192.z2.example"));
}

TEST_F(DnsBlacklistTest, ConfiguredRangesDecideWhichAnswersList)
{
    START_RBLDNSD();
    const IpAddressRanges list = range("127.0.0.2", "127.0.0.11");
    EXPECT_EQ("-", check({"r.example"}, list, "192.0.2.1"));
    EXPECT_EQ("r.example", check({"r.example"}, list, "192.0.2.2"));
    IpAddressRanges single;
    single.add(ip("127.0.0.2"));
    EXPECT_EQ("r.example", check({"r.example"}, single, "192.0.2.3"));
    EXPECT_EQ("-", check({"r.example"}, single, "192.0.2.2"));
    EXPECT_EQ("-", check({"r.example"}, range("127.0.0.11", "127.0.0.2"), "192.0.2.2"));
    // A configured range keeps its meaning, the error answers included.
    EXPECT_EQ("r.example", check({"r.example"}, range("127.255.255.254", "127.255.255.254"), "192.0.2.4"));
}

TEST_F(DnsBlacklistTest, WithoutRangesOnlyListingAnswersCount)
{
    START_RBLDNSD();
    const IpAddressRanges none;
    EXPECT_EQ("r.example", check({"r.example"}, none, "192.0.2.1"));
    EXPECT_EQ("r.example", check({"r.example"}, none, "192.0.2.3"));
    // An error report of the list, and an answer outside 127.0.0.0/8 (a
    // resolver that rewrites unknown names).
    EXPECT_EQ("-", check({"r.example"}, none, "192.0.2.4"));
    EXPECT_EQ("-", check({"r.example"}, none, "192.0.2.5"));
}

TEST_F(DnsBlacklistTest, NoZoneOrNoIpv4ClientAsksNothing)
{
    // Nothing listens at the port: a question would fail.
    use(test::freePort());
    const IpAddressRanges none;
    // No zones, or an IPv6 client even at ::1, give "-" without an error, so no question went out;
    // the IPv4 check after them does ask and fails.
    EXPECT_EQ("-", check({}, none, "192.0.2.99"));
    EXPECT_EQ("-", check({"z1.example"}, none, "2001:db8::99"));
    EXPECT_EQ("-", check({"z1.example"}, none, "::1"));
    EXPECT_THROW(check({"z1.example"}, none, "192.0.2.99"), AresError);
}

TEST_F(DnsBlacklistTest, AFailingZoneEndsTheCheck)
{
    const test::ScriptedDnsServer server(R"([
        {"name": "99.2.0.192.refusing.example", "rcode": "REFUSED"},
        {"name": "99.2.0.192.quiet.example", "silent": true},
        {"name": "99.2.0.192.z2.example", "type": "A", "answer": ["99.2.0.192.z2.example. 300 IN A 127.0.0.2"]}
    ])");
    if (!server.started())
        GTEST_SKIP() << server.failure();
    // One try of one second keeps the silent server's timeout short.
    use(server.port(), "options timeout:1 attempts:1\n");
    const IpAddressRanges none;
    EXPECT_THROW(check({"refusing.example", "z2.example"}, none, "192.0.2.99"), AresError);
    EXPECT_THROW(check({"quiet.example", "z2.example"}, none, "192.0.2.99"), net::OperationTimedOut);
    // Neither failure went on to z2.example, though it would have listed the client, as the last
    // check shows.
    EXPECT_EQ(0, server.queries("99.2.0.192.z2.example"));
    EXPECT_EQ("z2.example", check({"z2.example"}, none, "192.0.2.99"));
}

} // namespace
} // namespace dns
} // namespace tamrix
