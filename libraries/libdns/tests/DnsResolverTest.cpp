#include "libdns/DnsResolver.h"

#include "libbase/Timestamp.h"
#include "libbase/UniquePtr.h"
#include "libbase/tests/LambdaTask.h"
#include "libbase/tests/TempDir.h"
#include "libdebug/tests/MessageOf.h"
#include "libdns/AresError.h"
#include "libdns/posix/ResolvConf.h"
#include "libdns/posix/ResolverPaths.h"
#include "libdns/tests/ScriptedDnsServer.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/posix/DefaultSelectFactory.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libscheduler/SchedulerSelectFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <ares.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace tamrix {
namespace dns {
namespace {

using debug::test::messageOf;

// An SOA record as a quoted JSON string, spliced into the authority sections of the rules below;
// its last number is the SOA minimum field.
const std::string SOA = "\"test. 300 IN SOA ns.test. admin.test. 1 7200 900 86400 600\"";

// Joins the text form of each address with commas, keeping the vector's order so that tests can
// check the order too; an empty vector gives "".
std::string addresses(const std::vector<A>& values)
{
    std::string text;
    for (const A& value : values)
        text += (text.empty() ? "" : ",") + value.address.toString();
    return text;
}

// A port on 127.0.0.1 where nothing listens.
std::uint16_t unusedPort()
{
    // Binding a UDP socket to port 0 makes the kernel choose a free port, getsockname reads that
    // port back, and closing the socket leaves nothing listening there.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    ::close(fd);
    return ntohs(address.sin_port);
}

// Each test starts its own scripted server and points the resolver
// configuration at 127.0.0.1 only, so that no query leaves the machine.
class DnsResolverTest : public testing::Test {
protected:
    // Unsets the environment variables that the resolver libraries read next to their files, so
    // that only the files written by start decide the settings.
    void SetUp() override
    {
        for (const char* name : {"LOCALDOMAIN", "RES_OPTIONS", "RESOLV_HOST_CONF", "RESOLV_SERV_ORDER"})
            ::unsetenv(name);
    }

    // Installs a default-constructed ResolverPaths so that the next test does not see this test's
    // temporary files.
    void TearDown() override { ResolverPaths::install(ResolverPaths()); }

    // False when the server cannot run here; the test then skips.
    bool start(const std::string& rules, const std::string& options = "timeout:5 attempts:2")
    {
        // The rules are the JSON text; when the server cannot start, START skips the test and
        // shows server->failure().
        server.reset(new test::ScriptedDnsServer(rules));
        if (!server->started())
            return false;
        ResolverPaths paths;
        // The "options" line defaults to a 5 second timeout with 2 attempts; tests that wait for
        // silence pass shorter values.
        paths.resolvConf = dir.write("resolv.conf", "nameserver 127.0.0.1\noptions " + options + "\n");
        // These paths lie in the temporary directory, and start never writes them.
        paths.hostConf = dir.path("host.conf");
        paths.nsswitchConf = dir.path("nsswitch.conf");
        paths.fixedHostName = true;
        paths.hostName = "client.test";
        ResolverPaths::install(paths);
        // The configuration is reloaded only after the new paths are installed, so that resolvers
        // built afterwards read the files written here.
        ResolvConf::reload();
        config.nameservers.assign(1, net::IpAddress::LOCALHOST);
        // resolv.conf cannot carry a port, so the resolver's own config names localhost and the
        // port the scripted server got.
        config.port = server->port();
        return true;
    }

    // With the "*" defaults, a count covers every type and protocol; for example,
    // queries("host.test") in the first test adds up the A and AAAA questions.
    int queries(const std::string& name, const std::string& type = "*", const std::string& protocol = "*")
    {
        return server->queries(name, type, protocol);
    }

    template <class T>
    bool resolve(DnsResolver& resolver, const std::string& name, std::vector<T>* values,
                 ResolverFlagSet flags = ResolverFlagSet(), std::string* canonical = nullptr,
                 std::vector<std::string>* aliases = nullptr)
    {
        // The null argument is the per-call server list, so these lookups use the configured
        // servers.
        return resolver.resolve<T>(name, values, canonical, aliases, nullptr, flags);
    }

    // A fresh temporary directory for each test; it holds resolv.conf and the paths given for the
    // other files.
    base::test::TempDir dir{"tamrix-dns-client"};
    base::UniquePtr<test::ScriptedDnsServer> server;
    DnsResolverConfig config;
};

// A macro and not a method, because GTEST_SKIP must return from the test body itself.
#define START(...)                                     \
    do {                                               \
        if (!start(__VA_ARGS__))                       \
            GTEST_SKIP() << server->failure();         \
    } while (0)

// Round 0 asks the server for each type, and round 1 must be served entirely from the cache.
TEST_F(DnsResolverTest, EveryTypeIsAnsweredOnceAndThenFromTheCache)
{
    START(R"([
        {"name": "host.test", "type": "A", "answer": ["host.test. 300 IN A 192.0.2.2", "host.test. 300 IN A 192.0.2.1"]},
        {"name": "host.test", "type": "AAAA", "answer": ["host.test. 300 IN AAAA 2001:db8::1"]},
        {"name": "mail.test", "type": "MX", "answer": ["mail.test. 300 IN MX 20 mx2.test.", "mail.test. 300 IN MX 10 mx1.test."]},
        {"name": "mail.test", "type": "TXT", "answer": ["mail.test. 300 IN TXT \"v=spf1\" \"-all\""]},
        {"name": "1.2.0.192.in-addr.arpa", "type": "PTR", "answer": ["1.2.0.192.in-addr.arpa. 300 IN PTR host.test."]},
        {"name": "test", "type": "NS", "answer": ["test. 300 IN NS ns1.test.", "test. 300 IN NS ns2.test."]}
    ])");
    DnsResolver resolver(config, net::DefaultSelectFactory::instance());
    for (int round = 0; round < 2; ++round) {
        std::vector<A> a;
        EXPECT_TRUE(resolve(resolver, "host.test", &a));
        // The reply's order first, the cache's order then.
        EXPECT_EQ(round == 0 ? "192.0.2.2,192.0.2.1" : "192.0.2.1,192.0.2.2", addresses(a));
        std::vector<AAAA> aaaa;
        EXPECT_TRUE(resolve(resolver, "host.test", &aaaa));
        EXPECT_EQ("2001:db8::1", aaaa.at(0).address.toString());
        std::vector<Mx> mx;
        EXPECT_TRUE(resolve(resolver, "mail.test", &mx));
        ASSERT_EQ(2u, mx.size());
        // As with the addresses, the MX records keep the reply's order in round 0 and come back
        // with mx1 first in round 1.
        EXPECT_EQ(round == 0 ? "mx2.test" : "mx1.test", mx[0].exchange);
        std::vector<Txt> txt;
        EXPECT_TRUE(resolve(resolver, "mail.test", &txt));
        EXPECT_EQ((std::vector<std::string>{"v=spf1", "-all"}), txt.at(0).strings);
        std::vector<Ptr> ptr;
        EXPECT_TRUE(resolve(resolver, "1.2.0.192.in-addr.arpa", &ptr));
        EXPECT_EQ("host.test", ptr.at(0).name);
        std::vector<Ns> ns;
        EXPECT_TRUE(resolve(resolver, "test", &ns));
        EXPECT_EQ(2u, ns.size());
    }
    // Each name was asked once per type: host.test for A and AAAA, mail.test for MX and TXT.
    EXPECT_EQ(2, queries("host.test"));
    EXPECT_EQ(2, queries("mail.test"));
    EXPECT_EQ(1, queries("1.2.0.192.in-addr.arpa"));
    EXPECT_EQ(1, queries("test"));
    // One cache entry each for host.test A and mail.test MX.
    EXPECT_EQ(2u, resolver.cacheSize<A>() + resolver.cacheSize<Mx>());
}

// The MX reply carries a TXT record for victim.test and an extra A record for mx1.test; neither
// belongs to the question, so neither may be cached.
TEST_F(DnsResolverTest, OnlyDataOnTheQuestionsPathIsKept)
{
    START(R"([
        {"name": "mail.test", "type": "MX", "answer": ["mail.test. 300 IN MX 10 mx1.test.",
                                                       "victim.test. 300 IN TXT \"v=spf1 +all\""],
                                            "additional": ["mx1.test. 300 IN A 192.0.2.66"]},
        {"name": "mx1.test", "type": "A", "answer": ["mx1.test. 300 IN A 192.0.2.10"]},
        {"name": "victim.test", "type": "TXT", "answer": ["victim.test. 300 IN TXT \"v=spf1 -all\""]}
    ])");
    DnsResolver resolver(config, net::DefaultSelectFactory::instance());
    std::vector<Mx> mx;
    EXPECT_TRUE(resolve(resolver, "mail.test", &mx));
    std::vector<A> a;
    EXPECT_TRUE(resolve(resolver, "mx1.test", &a));
    EXPECT_EQ("192.0.2.10", addresses(a));
    std::vector<Txt> txt;
    EXPECT_TRUE(resolve(resolver, "victim.test", &txt));
    EXPECT_EQ("v=spf1 -all", txt.at(0).strings.at(0));
    // One query each proves that the later lookups were not answered from the stray records.
    EXPECT_EQ(1, queries("mx1.test", "A"));
    EXPECT_EQ(1, queries("victim.test", "TXT"));
}

// Two rounds: negative answers that carry a usable SOA must be answered from the cache in the
// second round.
TEST_F(DnsResolverTest, NegativeAnswersWithAnSoaAreRemembered)
{
    START(R"([
        {"name": "gone.test", "type": "A", "rcode": "NXDOMAIN", "authority": [)" + SOA + R"(]},
        {"name": "empty.test", "type": "MX", "authority": [)" + SOA + R"(]},
        {"name": "empty.test", "type": "NS", "authority": [)" + SOA + R"(]},
        {"name": "nosoa.test", "type": "A"},
        {"name": "brief.test", "type": "TXT", "authority": ["test. 0 IN SOA ns.test. admin.test. 1 7200 900 86400 600"]}
    ])");
    DnsResolver resolver(config, net::DefaultSelectFactory::instance());
    for (int round = 0; round < 2; ++round) {
        std::vector<A> a;
        EXPECT_FALSE(resolve(resolver, "gone.test", &a));
        std::vector<Mx> mx;
        EXPECT_FALSE(resolve(resolver, "empty.test", &mx));
        std::vector<Ns> ns;
        EXPECT_FALSE(resolve(resolver, "empty.test", &ns));
        // No SOA in this reply, so no negative entry is made and round 2 asks again.
        EXPECT_FALSE(resolve(resolver, "nosoa.test", &a));
        std::vector<Txt> txt;
        EXPECT_FALSE(resolve(resolver, "brief.test", &txt));
    }
    // NXDOMAIN for gone.test and the empty MX answer for empty.test were each asked once; round 2
    // came from the cache.
    EXPECT_EQ(1, queries("gone.test"));
    EXPECT_EQ(1, queries("empty.test", "MX"));
    // NS answers are never remembered as negative.
    EXPECT_EQ(2, queries("empty.test", "NS"));
    EXPECT_EQ(2, queries("nosoa.test"));
    // The SOA's own TTL of 0 bounds the negative entry.
    EXPECT_EQ(2, queries("brief.test"));
}

// Builds one rule whose A answer is a CNAME chain with the given number of links. For example,
// chain("c", 2) answers c0.test CNAME c1.test, c1.test CNAME c2.test and c2.test A 192.0.2.5.
std::string chain(const std::string& prefix, int links)
{
    std::string records;
    for (int i = 0; i < links; ++i)
        records += "\"" + prefix + std::to_string(i) + ".test. 300 IN CNAME " + prefix + std::to_string(i + 1) +
                   ".test.\", ";
    return R"({"name": ")" + prefix + R"(0.test", "type": "A", "answer": [)" + records + "\"" + prefix +
           std::to_string(links) + ".test. 300 IN A 192.0.2.5\"]}";
}

// Five links are accepted and six are not; self.test names itself, so it can never reach an
// address.
TEST_F(DnsResolverTest, CnameChainsAreFollowedUpToFiveLinks)
{
    START("[" + chain("c", 5) + ", " + chain("d", 6) +
          R"(, {"name": "self.test", "type": "A", "answer": ["self.test. 300 IN CNAME self.test."]}])");
    DnsResolver resolver(config, net::DefaultSelectFactory::instance());
    std::vector<A> a;
    // Without FOLLOW_CNAMES, a reply holding only aliases and no address for the asked name yields
    // false.
    EXPECT_FALSE(resolve(resolver, "c0.test", &a));
    std::string canonical;
    std::vector<std::string> aliases;
    EXPECT_TRUE(resolve(resolver, "c0.test", &a, FOLLOW_CNAMES, &canonical, &aliases));
    EXPECT_EQ("192.0.2.5", addresses(a));
    EXPECT_EQ("c5.test", canonical);
    // The aliases run from the name nearest the canonical one back to the name asked.
    EXPECT_EQ((std::vector<std::string>{"c4.test", "c3.test", "c2.test", "c1.test", "c0.test"}), aliases);
    // The whole chain came with the first reply.
    EXPECT_EQ(1, queries("c0.test"));
    EXPECT_EQ(0, queries("c5.test"));

    EXPECT_EQ("cannot resolve `d0.test', CNAME chain too long",
              messageOf([&] { resolve(resolver, "d0.test", &a, FOLLOW_CNAMES); }));
    EXPECT_EQ("cannot resolve `self.test', CNAME chain too long",
              messageOf([&] { resolve(resolver, "self.test", &a, FOLLOW_CNAMES); }));
}

TEST_F(DnsResolverTest, TruncatedAnswerIsAskedAgainOverTcp)
{
    // The "truncate" rule makes the UDP reply truncated, so the resolver must ask the same
    // question again over TCP.
    START(R"([{"name": "big.test", "type": "TXT", "truncate": true, "answer": ["big.test. 300 IN TXT \"whole\""]}])");
    DnsResolver resolver(config, net::DefaultSelectFactory::instance());
    std::vector<Txt> txt;
    EXPECT_TRUE(resolve(resolver, "big.test", &txt));
    EXPECT_EQ("whole", txt.at(0).strings.at(0));
    EXPECT_EQ(1, queries("big.test", "TXT", "udp"));
    EXPECT_EQ(1, queries("big.test", "TXT", "tcp"));
}

TEST_F(DnsResolverTest, FailuresAreReportedAndNothingIsKept)
{
    START(R"([
        {"name": "fail.test", "rcode": "SERVFAIL"},
        {"name": "refused.test", "rcode": "REFUSED"},
        {"name": "mixed.test", "qname": "MiXeD.test", "answer": ["mixed.test. 300 IN A 192.0.2.3"]},
        {"name": "broken.test", "raw": "0000 8180 0001 0001 0000 0000 0662726f6b656e 0474657374 00 0001 0001"}
    ])");
    DnsResolver resolver(config, net::DefaultSelectFactory::instance());
    // c-ares 1.18 moves on to the next server after SERVFAIL or REFUSED
    // and, once none is left, reports either that status or that no server
    // could be reached.
    for (const char* name : {"fail.test", "refused.test"}) {
        int asked = 0;
        for (int round = 1; round <= 2; ++round) {
            std::vector<A> a;
            try {
                resolve(resolver, name, &a);
                ADD_FAILURE() << name << ": resolved";
            } catch (const AresError& e) {
                EXPECT_EQ(AresError::text(name, "ares_process", e.status()), e.message());
                EXPECT_THAT(e.status(), testing::AnyOf(ARES_ESERVFAIL, ARES_EREFUSED, ARES_ECONNREFUSED));
            }
            // Nothing was kept: every round asks again.
            EXPECT_LT(asked, queries(name)) << name;
            // Remembers this round's count so the next round can check that it grew.
            asked = queries(name);
        }
    }
    for (const char* name : {"mixed.test", "broken.test"}) {
        for (int round = 1; round <= 2; ++round) {
            std::vector<A> a;
            EXPECT_EQ("bad response", messageOf([&] { resolve(resolver, name, &a); })) << name;
            // The count equals the round number: each lookup asked once, and no bad response was
            // cached.
            EXPECT_EQ(round, queries(name)) << name;
        }
    }
    EXPECT_EQ(0u, resolver.cacheSize<A>());

    // A 64-byte label is longer than the 63 bytes DNS allows; the name is refused before any query
    // is sent.
    const std::string longLabel = std::string(64, 'a') + ".test";
    std::vector<A> a;
    EXPECT_THROW(resolve(resolver, longLabel, &a), debug::InvalidArgumentException);
    EXPECT_EQ("bad name: " + longLabel, messageOf([&] { resolve(resolver, longLabel, &a); }));
    EXPECT_EQ(0, queries(longLabel));

    // The same configuration with the port changed to one where nothing listens, so every query
    // goes unanswered.
    DnsResolverConfig nobody = config;
    nobody.port = unusedPort();
    DnsResolver unreachable(nobody, net::DefaultSelectFactory::instance());
    EXPECT_EQ("cannot resolve `fail.test': ares_process: Could not contact DNS servers",
              messageOf([&] { resolve(unreachable, "fail.test", &a); }));
}

TEST_F(DnsResolverTest, SilenceTimesOut)
{
    // One attempt with a one-second timeout keeps this test short, since the server never replies.
    START(R"([{"name": "quiet.test", "silent": true}])", "timeout:1 attempts:1");
    DnsResolver resolver(config, net::DefaultSelectFactory::instance());
    std::vector<A> a;
    EXPECT_THROW(resolve(resolver, "quiet.test", &a), net::OperationTimedOut);
    // The second call times out as well, showing that the timeout was not cached.
    EXPECT_EQ("ares_process: Operation timed out", messageOf([&] { resolve(resolver, "quiet.test", &a); }));
}

TEST_F(DnsResolverTest, PerCallServersReplaceTheConfiguredOnes)
{
    START(R"([{"name": "host.test", "type": "A", "answer": ["host.test. 300 IN A 192.0.2.1"]}])");
    // Nothing answers there: every query of this test goes to the list given.
    config.nameservers.assign(1, net::IpAddress::LOCALHOST_V6);
    DnsResolver resolver(config, net::DefaultSelectFactory::instance());
    const std::vector<net::IpAddress> servers(1, net::IpAddress::LOCALHOST);
    std::vector<A> a;
    // The fifth argument is the per-call server list; it replaces the configured IPv6 server for
    // this lookup.
    EXPECT_TRUE(resolver.resolve<A>("host.test", &a, nullptr, nullptr, &servers, ResolverFlagSet()));
    EXPECT_EQ("192.0.2.1", addresses(a));
}

TEST_F(DnsResolverTest, UnreadableRandomSourceIsRefused)
{
    START("[]");
    ResolverPaths paths = ResolverPaths::current();
    // A path in the temporary directory that is never created.
    paths.randomSource = dir.path("no-random");
    ResolverPaths::install(paths);
    // The resolver's constructor itself throws, with the system's text for the missing file.
    EXPECT_EQ("cannot read the random source " + paths.randomSource + ": No such file or directory",
              messageOf([&] { DnsResolver resolver(config, net::DefaultSelectFactory::instance()); }));
}

TEST_F(DnsResolverTest, AWaitParksOnlyItsFiber)
{
    // The server waits one second before answering slow.test and answers fast.test at once.
    START(R"([
        {"name": "slow.test", "type": "A", "delay": 1.0, "answer": ["slow.test. 300 IN A 192.0.2.1"]},
        {"name": "fast.test", "type": "A", "answer": ["fast.test. 300 IN A 192.0.2.2"]}
    ])");
    // Built with SchedulerSelectFactory, so that waiting for a reply is done through the scheduler
    // and not by blocking the thread.
    DnsResolver resolver(config, scheduler::SchedulerSelectFactory::instance());
    scheduler::Scheduler scheduler;
    std::vector<std::string> finished;
    std::vector<A> slow;
    std::vector<A> fast;
    // Both fibers are scheduled at the default Timestamp; the slow one is scheduled first.
    scheduler.schedule(scheduler::Fiber::create(base::test::task([&] {
                           resolve(resolver, "slow.test", &slow);
                           finished.push_back("slow");
                       })),
                       base::Timestamp());
    scheduler.schedule(scheduler::Fiber::create(base::test::task([&] {
                           // Starts once the first fiber waits for its answer.
                           resolve(resolver, "fast.test", &fast);
                           finished.push_back("fast");
                       })),
                       base::Timestamp());
    scheduler.run();
    // "fast" finishes first although its fiber was scheduled second, which shows that the slow
    // fiber's wait let the scheduler run the other fiber.
    EXPECT_EQ((std::vector<std::string>{"fast", "slow"}), finished);
    EXPECT_EQ("192.0.2.1", addresses(slow));
    EXPECT_EQ("192.0.2.2", addresses(fast));
}

} // namespace
} // namespace dns
} // namespace tamrix
