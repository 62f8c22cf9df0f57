// Server discovery over UDP. Every datagram goes out only inside a network
// namespace the test makes: its loopback gets a second network,
// 192.0.2.1/24 with broadcast 192.0.2.255, and a route for the limited
// broadcast, so nothing leaves the machine. Fake servers on 0.0.0.0:22222
// answer the pings of both broadcast addresses. Where namespaces are
// refused the tests skip.
#include "libguardline/Broadcast.h"

#include "libguardline/BroadcastConfig.h"
#include "libguardline/GuardlineClientPoolConfig.h"
#include "libguardline/PriorityPools.h"
#include "libguardline/tests/FakeGuardlineServer.h"

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libbase/tests/support/NetworkNamespace.h"
#include "libdebug/Exception.h"
#include "libnet/IpAddress.h"
#include "libnet/NameNotFound.h"
#include "libnet/Resolver.h"
#include "libnet/posix/DefaultDatagramSocketFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace tamrix {
namespace guardline {
namespace {

using test::FakeGuardlineServer;

// Port 22222 on the any address, so a fake hears pings sent to either broadcast address below.
const char* const DISCOVERY_PORT = "0.0.0.0:22222";
const net::SocketAddress SUBNET_BROADCAST("192.0.2.255:22222");
const net::SocketAddress LIMITED_BROADCAST("255.255.255.255:22222");
// Sender ids for announcements. A_CLIENT is one that the ignored-datagrams case expects the client
// to drop.
const std::uint64_t SERVER_A = 0x7300000000000001ull;
const std::uint64_t SERVER_B = 0x7300000000000002ull;
const std::uint64_t A_CLIENT = 0x6300000000000003ull;

// Runs the lambda through runInBroadcastNetwork, which also fills failure; the lambda returns the
// text of its Findings. A refused namespace skips the test, and any outcome other than
// NAMESPACE_PASSED fails it with that text.
#define EXPECT_PASSES_IN_NAMESPACE(...)                                                                              \
    do {                                                                                                             \
        std::string failure;                                                                                         \
        const tamrix::test::NamespaceOutcome outcome = tamrix::test::runInBroadcastNetwork(__VA_ARGS__, &failure);  \
        if (outcome == tamrix::test::NAMESPACE_UNAVAILABLE)                                                          \
            GTEST_SKIP() << "no network namespace may be created here";                                              \
        EXPECT_EQ(tamrix::test::NAMESPACE_PASSED, outcome) << failure;                                               \
    } while (0)

// Failures of a check in the child, which has no test framework to report
// to.
class Findings {
public:
    // Appends a line naming the check and both values when they differ. Only types that one of the
    // print overloads takes can be compared.
    template <class A, class B>
    void equal(const A& actual, const B& expected, const std::string& what)
    {
        if (!(actual == expected))
            m_text << what << ": got " << print(actual) << ", expected " << print(expected) << "\n";
    }
    void expect(bool ok, const std::string& what)
    {
        if (!ok)
            m_text << what << "\n";
    }
    std::string text() const { return m_text.str(); }

private:
    static std::string print(const Broadcast::Found& found)
    {
        std::string text = "{";
        for (const Broadcast::Found::value_type& entry : found)
            text += " " + entry.first.toString() + "=" + std::to_string(entry.second);
        return text + " }";
    }
    static std::string print(std::size_t value) { return std::to_string(value); }
    static std::string print(bool value) { return value ? "true" : "false"; }

    std::ostringstream m_text;
};

// The found datagrams of a script, each given as its JSON object.
std::string foundScript(const std::vector<std::string>& found)
{
    // For {"a", "b"} the text is {"found": [a, b]}. An empty list gives {"found": []}, under which
    // the fake sends no announcement.
    std::string text = "{\"found\": [";
    for (std::size_t i = 0; i < found.size(); ++i)
        text += (i ? ", " : "") + found[i];
    return text + "]}";
}

std::string announcing(const std::string& address, int port, std::uint64_t sender = SERVER_A)
{
    return "{\"announce\": \"" + address + "\", \"port\": " + std::to_string(port) +
           ", \"senderId\": " + std::to_string(sender) + "}";
}

// Waits until the fake has sent its answers to that many pings: a datagram
// sent on the one host is in the client's buffer once sendto returned.
bool pinged(const FakeGuardlineServer& fake, std::size_t count)
{
    // Callers pass a running total of their pings (++pings), as the fake counts answers over its
    // lifetime.
    return fake.waitFor("answered", count);
}

// Builds the expected map. An address given twice keeps the later sender, as each entry is
// assigned.
Broadcast::Found foundOf(std::initializer_list<std::pair<const char*, std::uint64_t>> entries)
{
    Broadcast::Found found;
    for (const auto& entry : entries)
        found[net::SocketAddress(entry.first)] = entry.second;
    return found;
}

TEST(BroadcastTest, PingNeedsFoundDatagramsAccepted)
{
    // Nothing is sent: the refusal comes first.
    BroadcastConfig config;
    // ping asserts that FOUND packets are supported before it sends anything; the catch compares
    // the assertion text exactly.
    config.supportedPacketTypes.reset(PACKET_ID_FOUND);
    Broadcast broadcast(net::DefaultDatagramSocketFactory::instance(), config);
    try {
        broadcast.ping();
        ADD_FAILURE() << "the ping was sent";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_STREQ(e.what(), "Assertion "
                               "'config.supportedPacketTypes.isSet(PACKET_ID_FOUND)' failed");
    }
}

TEST(BroadcastTest, DatagramsAnsweringAPing)
{
    EXPECT_PASSES_IN_NAMESPACE([]() -> std::string {
        FakeGuardlineServer fake("{\"found\": []}", "192.0.2.1", DISCOVERY_PORT);
        if (!fake.started())
            return fake.failure();
        Findings findings;
        BroadcastConfig config;
        config.broadcastAddress = SUBNET_BROADCAST;
        Broadcast client(net::DefaultDatagramSocketFactory::instance(), config);
        std::size_t pings = 0;
        // A valid announcement that closes cases whose other datagrams must all be dropped:
        // finding it shows the pass read past them rather than receiving nothing.
        const std::string marker = announcing("192.0.2.200", 9, SERVER_B);
        struct Case {
            const char* name;
            std::vector<std::string> found;
            Broadcast::Found expected;
        };
        const std::vector<Case> cases = {
            {"the any address stands for the source",
             {announcing("0.0.0.0", 22222)},
             foundOf({{"192.0.2.1:22222", SERVER_A}})},
            {"ignored datagrams",
             {"{\"type\": 40000, \"announce\": \"192.0.2.20\"}",
              "{\"protocolId\": 1735131648, \"announce\": \"192.0.2.21\"}", announcing("192.0.2.22", 9, A_CLIENT),
              "{\"type\": 10, \"senderId\": 0, \"announce\": \"192.0.2.23\"}",
              "{\"type\": 12, \"announce\": \"192.0.2.24\"}", marker},
             foundOf({{"192.0.2.200:9", SERVER_B}})},
            {"the first of one address wins",
             {announcing("192.0.2.30", 9, SERVER_A), announcing("192.0.2.30", 9, SERVER_B)},
             foundOf({{"192.0.2.30:9", SERVER_A}})},
            {"answers from or naming hosts outside the pinged network",
             {"{\"to\": \"127.0.0.1\", \"announce\": \"0.0.0.0\", \"port\": 1}", announcing("127.0.0.1", 2),
              announcing("198.51.100.9", 3), marker},
             foundOf({{"192.0.2.200:9", SERVER_B}})},
        };
        // One ping and one receive pass of up to two seconds per case; pings keeps the total the
        // fake must have answered.
        for (const Case& c : cases) {
            fake.setScript(foundScript(c.found));
            client.ping();
            findings.expect(pinged(fake, ++pings), std::string(c.name) + ": the fake heard no ping");
            Broadcast::Found found;
            // found is fresh per case, so it holds only this pass's results.
            client.process(2.0, found);
            findings.equal(found, c.expected, c.name);
        }

        // A datagram too short for its header ends the pass; the next pass
        // reads on.
        fake.setScript(foundScript({"{\"length\": 10}", marker}));
        client.ping();
        findings.expect(pinged(fake, ++pings), "short: the fake heard no ping");
        Broadcast::Found found;
        client.process(2.0, found);
        findings.equal(found, Broadcast::Found(), "the pass with the short datagram");
        // No second ping: the marker of the earlier answer is still waiting in the socket, and
        // this pass finds it.
        client.process(2.0, found);
        findings.equal(found, foundOf({{"192.0.2.200:9", SERVER_B}}), "the pass after it");

        // Any local network may answer the limited broadcast, no other.
        config.broadcastAddress = LIMITED_BROADCAST;
        Broadcast limited(net::DefaultDatagramSocketFactory::instance(), config);
        fake.setScript(foundScript({announcing("127.0.0.1", 2), announcing("198.51.100.9", 3), marker}));
        limited.ping();
        findings.expect(pinged(fake, ++pings), "limited: the fake heard no ping");
        // Cleared so the comparison sees only this pass, whether or not process empties found
        // itself.
        found.clear();
        limited.process(2.0, found);
        findings.equal(found, foundOf({{"127.0.0.1:2", SERVER_A}, {"192.0.2.200:9", SERVER_B}}),
                       "answers to the limited broadcast");
        return findings.text();
    });
}

TEST(BroadcastTest, ServersAnswerPingsAndClientsDoNot)
{
    EXPECT_PASSES_IN_NAMESPACE([]() -> std::string {
        net::DatagramSocketFactory& factory = net::DefaultDatagramSocketFactory::instance();
        Findings findings;
        BroadcastConfig serverConfig;
        serverConfig.localAddress = net::SocketAddress("0.0.0.0:22223");
        serverConfig.announcedAddress = net::SocketAddress("192.0.2.1:5555");
        serverConfig.peerId = SERVER_A;
        Broadcast server(factory, serverConfig);
        BroadcastConfig otherClientConfig;
        otherClientConfig.localAddress = net::SocketAddress("0.0.0.0:22224");
        Broadcast otherClient(factory, otherClientConfig);

        BroadcastConfig clientConfig;
        clientConfig.broadcastAddress = net::SocketAddress("192.0.2.255:22223");
        Broadcast client(factory, clientConfig);
        // The ping goes to the server's port only; no fake is involved in this test.
        client.ping();
        Broadcast::Found found;
        // The server's pass answers the ping. A ping is no announcement, so the server itself
        // finds nothing.
        server.process(0.3, found);
        findings.equal(found, Broadcast::Found(), "what the server found in a ping");
        client.process(2.0, found);
        findings.equal(found, foundOf({{"192.0.2.1:5555", SERVER_A}}), "the server's answer");

        // A ping with sender id 0 reads as the other client's own.
        clientConfig.broadcastAddress = net::SocketAddress("192.0.2.255:22224");
        Broadcast second(factory, clientConfig);
        second.ping();
        found.clear();
        otherClient.process(0.3, found);
        // Both passes add to the same map; staying empty shows the other client neither recorded
        // the ping nor answered it.
        second.process(0.3, found);
        findings.equal(found, Broadcast::Found(), "what a ping to a client brought");
        return findings.text();
    });
}

TEST(BroadcastTest, PriorityBeaconsRefreshWhenDue)
{
    EXPECT_PASSES_IN_NAMESPACE([]() -> std::string {
        FakeGuardlineServer fake(foundScript({announcing("0.0.0.0", 22222)}), "192.0.2.1", DISCOVERY_PORT);
        if (!fake.started())
            return fake.failure();
        Findings findings;
        GuardlineBroadcastConfig config;
        config.broadcastAddresses[1].insert(SUBNET_BROADCAST);
        config.dgramRecvTimeout = 2.0;
        PriorityBeacons beacons(config);
        const std::map<net::SocketAddress, std::uint32_t> server = {{net::SocketAddress("192.0.2.1:22222"), 1}};
        // Refreshes get synthetic times, start plus seconds, so the intervals are checked without
        // waiting.
        const base::Timestamp start(1000.0);
        auto at = [&start](double seconds) { return start + base::Timeout(seconds); };

        // Forced: a ping, and the receive pass waits for its answer.
        findings.equal(beacons.refresh(at(0), true), true, "the first forced refresh");
        findings.expect(beacons.discovered() == server, "the server is not found");
        findings.equal(beacons.refresh(at(0.5), true), false, "a refresh within the second");
        findings.equal(beacons.refresh(at(1.5), true), true, "the forced refresh a second later");
        // Unforced: nothing within the interval; the answers are picked
        // up without waiting.
        findings.equal(beacons.refresh(at(10), false), false, "a refresh within the interval");
        // The ping of the next interval; its answer is picked up by this
        // refresh or the next.
        beacons.refresh(at(32), false);
        // Pings so far: at 0, 1.5 and 32.
        findings.expect(pinged(fake, 3), "the third ping did not arrive");
        beacons.refresh(at(34), false);
        findings.expect(beacons.discovered() == server, "the server is lost");

        // A silent server goes broadcastTimeout after its last answer.
        fake.setScript(foundScript({}));
        // Whichever of the refreshes at 32 or 34 took the last answer, 151 lies at most 119
        // seconds after it and 155 at least 121 seconds after it.
        findings.equal(beacons.refresh(at(32 + 119), false), false, "the refresh that pings the silent server");
        findings.expect(beacons.discovered() == server, "the server went too early");
        findings.equal(beacons.refresh(at(34 + 121), false), true, "the refresh that drops it");
        findings.expect(beacons.discovered().empty(), "the silent server is still known");
        findings.expect(pinged(fake, 4), "the fourth ping did not arrive");
        // Four pings, at 0, 1.5, 32 and 151; the refreshes at 0.5, 10, 34 and 155 sent none.
        findings.equal(fake.lines("datagram").size(), std::size_t(4), "pings sent");
        return findings.text();
    });
}

TEST(BroadcastTest, BeaconKeepsABoundedNumberOfServers)
{
    EXPECT_PASSES_IN_NAMESPACE([]() -> std::string {
        std::vector<std::string> found;
        for (int i = 0; i < 70; ++i)
            found.push_back(announcing("192.0.2." + std::to_string(10 + i), 9, SERVER_A + static_cast<unsigned>(i)));
        FakeGuardlineServer fake(foundScript(found), "192.0.2.1", DISCOVERY_PORT);
        if (!fake.started())
            return fake.failure();
        Findings findings;
        BroadcastConfig config;
        config.broadcastAddress = SUBNET_BROADCAST;
        Beacon beacon(config, 120.0);
        beacon.ping();
        findings.expect(pinged(fake, 1), "the fake heard no ping");
        findings.equal(beacon.receive(base::Timestamp(1000.0), 2.0), true, "the receive pass");
        // More answers than MAX_FOUND_SERVERS arrive, and the beacon stops adding at that count.
        findings.equal(beacon.servers().size(), Beacon::MAX_FOUND_SERVERS, "servers kept");
        // The known ones are still renewed; the others still left out.
        beacon.ping();
        findings.expect(pinged(fake, 2), "the fake heard no second ping");
        beacon.receive(base::Timestamp(1100.0), 2.0);
        // 1180 lies 180 seconds after the first pass but only 80 after the renewal at 1100; the
        // unchanged count below shows the renewal is what kept the servers.
        findings.equal(beacon.receive(base::Timestamp(1180.0), 0.0), false, "a pass after the renewal");
        findings.equal(beacon.servers().size(), Beacon::MAX_FOUND_SERVERS, "servers renewed");
        return findings.text();
    });
}

// Knows no name: the pools find their servers by discovery alone.
class NoNames : public net::Resolver {
public:
    void lookup(const std::string& name, std::vector<net::IpAddress>*) override
    {
        throw net::NameNotFound(name, __FILE__, __LINE__);
    }
    std::string lookup(const net::IpAddress& address) override
    {
        throw net::NameNotFound(address.toString(), __FILE__, __LINE__);
    }
};

TEST(BroadcastTest, PoolsUseDiscoveredServers)
{
    EXPECT_PASSES_IN_NAMESPACE([]() -> std::string {
        FakeGuardlineServer fake("{}", "192.0.2.1", DISCOVERY_PORT);
        if (!fake.started())
            return fake.failure();
        Findings findings;
        GuardlineClientPoolConfig config;
        config.broadcast.broadcastAddresses[1].insert(SUBNET_BROADCAST);
        config.broadcast.dgramRecvTimeout = 2.0;
        NoNames resolver;
        PriorityPools pools(config, resolver, net::DefaultSocketFactory::instance());
        // get() must return the pool of the one discovered server, whose address is the fake's.
        findings.expect(pools.get()->serverAddress() == fake.address(), "the discovered server is not chosen");
        return findings.text();
    });
}

} // namespace
} // namespace guardline
} // namespace tamrix
