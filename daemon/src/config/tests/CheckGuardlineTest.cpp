// The guardline check against fake guardline servers: configured servers on
// 127.0.0.1, discovered ones inside a network namespace the test makes (its
// loopback gets the second network 192.0.2.1/24, broadcast 192.0.2.255, so
// no ping leaves the machine; where namespaces are refused those tests
// skip). Every finding is a line on standard output and the check returns:
// the process ends with status 0.
#include "config/Checks.h"

#include "StandardStreams.h"
#include "config/Config.h"
#include "libbase/tests/support/NetworkNamespace.h"
#include "libguardline/GuardlineClientPoolConfig.h"
#include "libguardline/tests/FakeGuardlineServer.h"
#include "libnet/HostPort.h"
#include "libnet/SocketAddress.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace config {
namespace {

using guardline::test::FakeGuardlineServer;

// Script parts of the fakes: version answers with the protocol ids of 2.0
// and 3.1.
const std::string SPEAKING_2_0 = "\"answers\": {\"80\": {\"protocolId\": 1735131648}}";
const std::string SPEAKING_3_1 = "\"answers\": {\"80\": {\"protocolId\": 1735131905}}";

const char* const FAKES_DISCOVERY_PORT = "0.0.0.0:22222";
const char* const ANSWERED_BROADCAST = "192.0.2.255:22222";
// A second answered address, for a second fake of its own.
const char* const SECOND_DISCOVERY_PORT = "0.0.0.0:22223";
const char* const SECOND_BROADCAST = "192.0.2.255:22223";
// Nobody listens there.
const char* const SILENT_BROADCAST = "192.0.2.255:22229";

// What the check printed for guardline switched on with these settings.
std::string guardlineCheckOf(const guardline::GuardlineClientPoolConfig& settings)
{
    Config config;
    config.smtpin.guardlineEnabled = true;
    config.smtpin.guardline = settings;
    return test::printed([&] { checkGuardline(config); });
}

// Whether the check reported everything working.
bool guardlinePasses(const Config& config)
{
    bool passed = false;
    test::printed([&] { passed = checkGuardline(config); });
    return passed;
}

net::HostPort hostPortOf(const FakeGuardlineServer& fake)
{
    return net::HostPort("127.0.0.1", fake.port());
}

TEST(CheckGuardline, ConfiguredServers)
{
    FakeGuardlineServer current;
    FakeGuardlineServer newer("{" + SPEAKING_3_1 + "}");
    FakeGuardlineServer older("{" + SPEAKING_2_0 + "}");
    REQUIRE_STARTED(current);
    REQUIRE_STARTED(newer);
    REQUIRE_STARTED(older);
    const std::uint16_t closed = guardline::test::closedPort();

    guardline::GuardlineClientPoolConfig settings;
    EXPECT_EQ("Guardline is disabled.\n", test::printed([&] {
                  Config config;
                  config.smtpin.guardline.servers[0].push_back(hostPortOf(older));
                  checkGuardline(config);
              }));
    EXPECT_TRUE(older.lines("open").empty()) << "a disabled client contacts no server";
    EXPECT_TRUE(guardlinePasses(Config())) << "nothing tested, nothing failed";
    EXPECT_EQ("No server or broadcast address configured.\n", guardlineCheckOf(settings));

    // A newer minor version is what the admission client uses too.
    settings.servers[1].push_back(hostPortOf(newer));
    settings.servers[0].push_back(hostPortOf(current));
    EXPECT_EQ("OK\n", guardlineCheckOf(settings));
    EXPECT_FALSE(guardline::test::requestsOf(newer, 80).empty());
    Config enabled;
    enabled.smtpin.guardlineEnabled = true;
    enabled.smtpin.guardline = settings;
    EXPECT_TRUE(guardlinePasses(enabled));

    // The first failing server ends the check, in priority order.
    settings.servers[2].push_back(hostPortOf(older));
    settings.servers[3].push_back(net::HostPort("127.0.0.1", closed));
    EXPECT_EQ("Unsupported version 2.0\n", guardlineCheckOf(settings));
    enabled.smtpin.guardline = settings;
    EXPECT_FALSE(guardlinePasses(enabled));
    settings.servers.erase(2);
    const std::string where = "127.0.0.1:" + std::to_string(closed);
    EXPECT_EQ("Failed to connect to " + where + ": query: No guardline server available at " + where +
                  ": connect: Connection refused.\n",
              guardlineCheckOf(settings));
}

#define EXPECT_DISCOVERY_PASSES(...)                                                                                 \
    do {                                                                                                             \
        std::string failure;                                                                                         \
        const tamrix::test::NamespaceOutcome outcome = tamrix::test::runInBroadcastNetwork(__VA_ARGS__, &failure);  \
        if (outcome == tamrix::test::NAMESPACE_UNAVAILABLE)                                                          \
            GTEST_SKIP() << "no network namespace may be created here";                                              \
        EXPECT_EQ(tamrix::test::NAMESPACE_PASSED, outcome) << failure;                                               \
    } while (0)

// The child has no test framework: mismatches become its failure text.
std::string mismatchOf(const std::string& what, const std::string& actual, const std::string& expected)
{
    return actual == expected ? std::string() : what + ": got \"" + actual + "\", expected \"" + expected + "\"\n";
}

// A fake on 192.0.2.1 that answers pings with its own address.
std::string announcingItself(const std::string& answers, const char* sender = nullptr)
{
    std::string script = "{\"found\": [{\"announce\": \"0.0.0.0\"";
    if (sender != nullptr)
        script += ", \"senderId\": " + std::string(sender);
    script += "}]";
    if (!answers.empty())
        script += ", " + answers;
    return script + "}";
}

// Each fake answers a broadcast address of its own. Two servers behind one
// address would make the test a race: once the first answer is read, the
// check takes only answers that have already arrived, and the other
// server's may still be on its way.
TEST(CheckGuardline, DiscoveredServers)
{
    EXPECT_DISCOVERY_PASSES([]() -> std::string {
        FakeGuardlineServer current(announcingItself(""), "192.0.2.1", FAKES_DISCOVERY_PORT);
        FakeGuardlineServer newer(announcingItself(SPEAKING_3_1), "192.0.2.1", SECOND_DISCOVERY_PORT);
        if (!current.started() || !newer.started())
            return current.failure() + newer.failure();
        guardline::GuardlineClientPoolConfig settings;
        settings.broadcast.broadcastAddresses[1].insert(net::SocketAddress(ANSWERED_BROADCAST));
        settings.broadcast.broadcastAddresses[2].insert(net::SocketAddress(SECOND_BROADCAST));
        // Room for a slow fake; an answered address ends its wait early.
        settings.broadcast.dgramRecvTimeout = 0.5;
        std::string failures = mismatchOf("two servers", guardlineCheckOf(settings), "OK\n");
        if (guardline::test::requestsOf(newer, 80).empty() || guardline::test::requestsOf(current, 80).empty())
            failures += "a discovered server was not asked for its version\n";

        // One old server among good ones is refused, whichever is checked
        // first.
        newer.setScript(announcingItself(SPEAKING_2_0));
        failures += mismatchOf("a 2.0 server", guardlineCheckOf(settings), "Unsupported version 2.0\n");
        return failures;
    });
}

TEST(CheckGuardline, DiscoveryWithoutServers)
{
    EXPECT_DISCOVERY_PASSES([]() -> std::string {
        FakeGuardlineServer fake(announcingItself(""), "192.0.2.1", FAKES_DISCOVERY_PORT);
        if (!fake.started())
            return fake.failure();
        guardline::GuardlineClientPoolConfig settings;
        // The silent address ends the check; the answered one, a lower
        // priority, is never pinged.
        settings.broadcast.broadcastAddresses[1].insert(net::SocketAddress(SILENT_BROADCAST));
        settings.broadcast.broadcastAddresses[2].insert(net::SocketAddress(ANSWERED_BROADCAST));
        std::string failures = mismatchOf("a silent first address", guardlineCheckOf(settings),
                                          std::string("No peers discovered at ") + SILENT_BROADCAST + ".\n");
        if (!fake.lines("datagram").empty())
            failures += "the address after the silent one was pinged\n";

        // Answers of a client's id are not taken for servers.
        settings.broadcast.broadcastAddresses.erase(1);
        settings.broadcast.dgramRecvTimeout = 0.5;
        fake.setScript(announcingItself("", "7133701809754865667"));
        failures += mismatchOf("only a client answering", guardlineCheckOf(settings),
                               std::string("No peers discovered at ") + ANSWERED_BROADCAST + ".\n");
        if (!fake.waitFor("datagram", 1))
            failures += "the answered address was not pinged\n";
        return failures;
    });
}

} // namespace
} // namespace config
} // namespace sorvane
} // namespace tamrix
