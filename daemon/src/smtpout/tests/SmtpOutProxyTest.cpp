// The outbound module and its pools against aiosmtpd on 127.0.0.1: which
// pools exist, which HELO name a relay sees, failover between relays while
// connections are set up, and the statistics of connections and relays as
// the management module shows them.
#include "smtpout/SmtpOutModule.h"

#include "RelayFixtures.h"
#include "common/Logging.h"
#include "common/tests/RecordingSink.h"
#include "libdebug/Exception.h"
#include "libdebug/tests/MessageOf.h"
#include "liblog/LogConfig.h"
#include "libnet/Listener.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libsmtp/SmtpClientPool.h"
#include "mgmt/MgmtModule.h"
#include "mgmt/ServiceInfo.h"
#include "mgmt/SmtpConnectionInfo.h"
#include "mgmt/SmtpServiceInfo.h"
#include "mgmt/SmtpServiceRecord.h"
#include "mgmt/Variables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace smtpout {
namespace {

using debug::test::messageOf;
using smtp::clienttest::AioServer;
using test::Certificates;
using test::TestTransaction;

// Everything one module generation needs: configuration, a management module and a sink that
// records log lines. build may be called repeatedly, each time making a new module over the
// current config.
struct Generation {
    Generation() : mgmt("", "0") {}

    base::UniquePtr<SmtpOutModule> build()
    {
        log::LogConfig logConfig;
        // Logs into the recording sink; binding the module id to 7 is what yields "(module #7)" in
        // the expected lines.
        log::Log log(sink, logConfig.messages, logConfig.sections);
        log.bindings().set(common::VAR_GENERAL_SVMODULEID, "7");
        return base::make_unique<SmtpOutModule>(config, log, mgmt);
    }

    SmtpOutConfig config;
    mgmt::MgmtModule mgmt;
    common::test::RecordingSink sink;
};

// The first field of each EHLO record is the name the relay was greeted with, in arrival order.
std::vector<std::string> ehloNames(const AioServer& aio)
{
    std::vector<std::string> names;
    for (const smtp::clienttest::Record& record : aio.records("ehlo"))
        names.push_back(record.fields.at(0));
    return names;
}

TEST(SmtpOutModuleTest, PoolsByExactNameAndTheDefaultIsRequired)
{
    REQUIRE_AIOSMTPD();
    AioServer aio;
    ASSERT_TRUE(aio.running());
    Generation g;
    g.config.pools["b"] = test::poolFor({aio.address()});
    // Only pool "b" is configured, so building fails the assertion that the default pool exists
    // and throws before any module is made.
    EXPECT_EQ("Assertion 'm_config.pools.find(DEFAULT_POOL_NAME) != m_config.pools.end()' failed",
              messageOf([&] { g.build(); }));

    g.config.pools[DEFAULT_POOL_NAME] = test::poolFor({aio.address()});
    base::UniquePtr<SmtpOutModule> module = g.build();
    SvSmtpOutProxy& proxy = static_cast<SvSmtpOutProxy&>(module->proxy());
    EXPECT_FALSE(proxy.acquire("DEFAULT").empty());
    EXPECT_FALSE(proxy.acquire("b").empty());
    // Two names give two separate pools even with identical settings.
    EXPECT_NE(proxy.acquire("DEFAULT"), proxy.acquire("b"));
    // Letter-case variants and an unconfigured name all fail the lookup before any connection is
    // made.
    for (const char* unknown : {"B", "default", "c"}) {
        TestTransaction t;
        EXPECT_EQ("smtp relay pool does not exist", messageOf([&] { module->proxy().execute(t.transaction, unknown); }))
            << unknown;
    }
    // No command reached the relay, so every failure above came before connecting.
    EXPECT_TRUE(aio.commands().empty());

    // Start, shutdown and wait each log one line, in this order, tagged with the module id.
    module->start();
    module->shutdown();
    module->wait();
    EXPECT_EQ((std::vector<std::string>{"Starting SMTP relay (module #7)", "Stopping SMTP relay (module #7)",
                                        "Shut down SMTP relay (module #7)"}),
              g.sink.lines);
}

// The relay sees the pool's name; the sender's only on a pass-through
// pool, and never on a single server.
TEST(SmtpOutModuleTest, HeloNames)
{
    REQUIRE_AIOSMTPD();
    struct HeloCase {
        const char* name;
        bool passthrough;
        bool single;
        std::vector<std::string> expected;
    };
    // Trace: a plain pool clears the sender's HELO, so only poolFor's "pool.example" appears. A
    // pass-through pool greets with its own name first and then the sender's. A single server's
    // pool gets no greeting name from poolFor, and the relay sees "localhost".
    const std::vector<HeloCase> cases = {
        {"pool", false, false, {"pool.example"}},
        {"pass-through pool", true, false, {"pool.example", "sender.example"}},
        {"single server", true, true, {"localhost"}},
    };
    for (const HeloCase& c : cases) {
        SCOPED_TRACE(c.name);
        AioServer aio;
        ASSERT_TRUE(aio.running());
        Generation g;
        g.config.pools[DEFAULT_POOL_NAME] = test::poolFor({aio.address()});
        // Pass-through is set on the configuration, which heloPassthrough reads, not on the built
        // pool.
        g.config.pools[DEFAULT_POOL_NAME].heloPassthrough = c.passthrough;
        base::UniquePtr<SmtpOutModule> module = g.build();
        TestTransaction t;
        t.transaction.options().helo = "sender.example";
        // The single-server path ignores the configured pool, including its pass-through flag, and
        // uses only the given host and port.
        if (c.single)
            module->proxy().execute(t.transaction, net::HostPort("127.0.0.1", aio.address().port()));
        else
            module->proxy().execute(t.transaction, DEFAULT_POOL_NAME);
        EXPECT_EQ(250u, t.transaction.report().response.code());
        EXPECT_EQ(c.expected, ehloNames(aio));
    }
}

// Mode off adds no step; otherwise the encrypted connection is greeted
// anew.
TEST(SmtpOutModuleTest, TlsStepsOnlyWhenTlsIsOn)
{
    REQUIRE_AIOSMTPD();
    Certificates certificates;
    ASSERT_TRUE(certificates.makeServer("self", "relay.test", ""));
    for (const bool on : {false, true}) {
        SCOPED_TRACE(on ? "enforced" : "off");
        // The relay offers STARTTLS in both runs, so only the pool's mode decides whether it is
        // used.
        AioServer aio("{" + certificates.tlsOption("self") + "}");
        ASSERT_TRUE(aio.running());
        Generation g;
        g.config.pools[DEFAULT_POOL_NAME] = test::poolFor({aio.address()});
        // Enforced needs STARTTLS and a cipher with secret bits but no chain check, so the
        // self-signed certificate passes.
        if (on)
            g.config.pools[DEFAULT_POOL_NAME].encryption = common::Encryption(common::ENCRYPTION_ENFORCED, "");
        base::UniquePtr<SmtpOutModule> module = g.build();
        TestTransaction t;
        module->proxy().execute(t.transaction, DEFAULT_POOL_NAME);
        EXPECT_EQ(250u, t.transaction.report().response.code());
        std::vector<std::string> tls;
        // The second field marks whether the EHLO arrived encrypted: enforced gives "0" then "1",
        // the greetings before and after STARTTLS.
        for (const smtp::clienttest::Record& record : aio.records("ehlo"))
            tls.push_back(record.fields.at(1));
        const std::vector<std::string> expected =
            on ? std::vector<std::string>{"0", "1"} : std::vector<std::string>{"0"};
        EXPECT_EQ(expected, tls);
    }
}

// A port on which nothing listens any more.
unsigned short closedPort()
{
    // Binding port 0 lets the system pick a free port; the listener is only used to read that
    // port.
    return net::DefaultListenerFactory::instance()
        .listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 1)
        ->localAddress()
        .port();
}

TEST(SmtpOutModuleTest, FailoverWhileConnecting)
{
    REQUIRE_AIOSMTPD();
    Certificates certificates;
    ASSERT_TRUE(certificates.makeServer("self", "relay.test", ""));

    // Two relays at one priority, one without STARTTLS: every delivery goes
    // through the other, and the failing one is tried once at most.
    {
        AioServer plain;
        AioServer secure("{" + certificates.tlsOption("self") + "}");
        ASSERT_TRUE(plain.running() && secure.running());
        Generation g;
        // Both relays sit at priority 0, with the plain one listed first.
        SmtpOutPoolConfig pool = test::poolFor({plain.address(), secure.address()});
        pool.encryption = common::Encryption(common::ENCRYPTION_ENFORCED, "");
        // One mail per connection makes each of the eight deliveries open a new connection and
        // choose a relay anew.
        pool.pool.maxMailsPerConnection = 1;
        g.config.pools[DEFAULT_POOL_NAME] = pool;
        base::UniquePtr<SmtpOutModule> module = g.build();
        const int deliveries = 8;
        for (int i = 0; i < deliveries; ++i) {
            TestTransaction t;
            module->proxy().execute(t.transaction, DEFAULT_POOL_NAME);
            EXPECT_EQ(secure.address(), t.transaction.report().server);
        }
        EXPECT_EQ(static_cast<std::size_t>(deliveries), secure.messages().size());
        // The plain relay fails with No TLS offered and stays parked for poolFor's 600 s fail
        // timeout, so it sees at most one EHLO.
        EXPECT_LE(plain.records("ehlo").size(), 1u);
        EXPECT_TRUE(plain.messages().empty());
    }
    // A closed relay of priority 0 gives way to one of priority 1.
    {
        AioServer aio;
        ASSERT_TRUE(aio.running());
        Generation g;
        // Nothing listens on the priority 0 relay, so the connect fails and the pool moves on to
        // the priority 1 relay.
        SmtpOutPoolConfig pool = test::poolFor({net::SocketAddress(net::IpAddress::LOCALHOST, closedPort())});
        pool.factory.servers[1].push_back(net::HostPort("127.0.0.1", aio.address().port()));
        g.config.pools[DEFAULT_POOL_NAME] = pool;
        base::UniquePtr<SmtpOutModule> module = g.build();
        TestTransaction t;
        module->proxy().execute(t.transaction, DEFAULT_POOL_NAME);
        EXPECT_EQ(aio.address(), t.transaction.report().server);
    }
    // Every relay failing its policy: the last policy text.
    {
        AioServer first;
        AioServer second;
        ASSERT_TRUE(first.running() && second.running());
        Generation g;
        SmtpOutPoolConfig pool = test::poolFor({first.address(), second.address()});
        pool.encryption = common::Encryption(common::ENCRYPTION_ENFORCED, "");
        g.config.pools[DEFAULT_POOL_NAME] = pool;
        base::UniquePtr<SmtpOutModule> module = g.build();
        TestTransaction t;
        // Neither relay offers STARTTLS; the pool's error carries the text of the last refusal
        // after its "No server available: " prefix.
        EXPECT_EQ("No server available: No TLS offered",
                  messageOf([&] { module->proxy().execute(t.transaction, DEFAULT_POOL_NAME); }));
    }
}

TEST(SmtpOutModuleTest, ConnectionRowAndRelayStatistics)
{
    REQUIRE_AIOSMTPD();
    AioServer aio("{'refuse': ['c@example.net']}");
    ASSERT_TRUE(aio.running());
    Generation g;
    g.config.snmpEnabled = true;
    g.config.pools[DEFAULT_POOL_NAME] = test::poolFor({aio.address()});
    base::UniquePtr<SmtpOutModule> module = g.build();

    TestTransaction t({"a@example.net", "b@example.net", "c@example.net"});
    module->proxy().execute(t.transaction, DEFAULT_POOL_NAME);
    const smtp::SmtpDeliveryReport& report = t.transaction.report();
    ASSERT_EQ(250u, report.response.code());
    ASSERT_GT(report.size, 0);

    {
        const auto rows = g.mgmt.monitor.get(mgmt::VAR_SMTP_CONNECTION_OUT).entries();
        ASSERT_EQ(1u, rows.size());
        const mgmt::SmtpConnectionInfo& row = rows.begin()->second;
        EXPECT_EQ(aio.address(), row.peer);
        EXPECT_EQ("pool.example", row.helo);
        EXPECT_EQ(2u, row.recipients.value().first);
        EXPECT_EQ(1u, row.mails.value().first);
        EXPECT_EQ(static_cast<std::uint64_t>(report.size), row.bytes.value().first);
        // EHLO, MAIL, two accepted RCPTs and DATA.
        EXPECT_EQ(5u, row.commands.value().first);
        // The one error is the refused RCPT.
        EXPECT_EQ(1u, row.errors.value().first);
    }
    const base::SharedPtr<mgmt::SmtpServiceRecord> service = g.mgmt.getServiceOut(aio.address());
    ASSERT_FALSE(service.empty());
    EXPECT_EQ(1u, service->smtpInfo()->mails.value().first);
    EXPECT_EQ(2u, service->smtpInfo()->recipients.value().first);
    EXPECT_EQ(static_cast<std::uint64_t>(report.size), service->smtpInfo()->bytes.value().first);
    // 1 rejected recipient + 0 for the positive final reply = 1 error for the relay.
    EXPECT_EQ(1u, service->info()->errors.value().first);
    // The socket decorator counts the connection, which is still open in the pool.
    EXPECT_EQ(1u, service->connections());

    // Shutting down closes the pooled connection, which removes its row and drops the relay's
    // count to zero.
    module->shutdown();
    EXPECT_TRUE(g.mgmt.monitor.get(mgmt::VAR_SMTP_CONNECTION_OUT).entries().empty());
    EXPECT_EQ(0u, service->connections());
}

TEST(SmtpOutModuleTest, FinalTemporaryFailureCountsOneErrorOnly)
{
    REQUIRE_AIOSMTPD();
    // Every command succeeds until DATA, which is answered 451.
    AioServer aio("{'data_reply': '451 4.3.0 Try later'}");
    ASSERT_TRUE(aio.running());
    Generation g;
    g.config.snmpEnabled = true;
    g.config.pools[DEFAULT_POOL_NAME] = test::poolFor({aio.address()});
    base::UniquePtr<SmtpOutModule> module = g.build();
    TestTransaction t;
    module->proxy().execute(t.transaction, DEFAULT_POOL_NAME);
    ASSERT_EQ(451u, t.transaction.report().response.code());
    const base::SharedPtr<mgmt::SmtpServiceRecord> service = g.mgmt.getServiceOut(aio.address());
    ASSERT_FALSE(service.empty());
    // Not delivered, so there are no mail, recipient or byte counts, even though the recipient had
    // been accepted.
    EXPECT_EQ(0u, service->smtpInfo()->mails.value().first);
    EXPECT_EQ(0u, service->smtpInfo()->recipients.value().first);
    EXPECT_EQ(0u, service->smtpInfo()->bytes.value().first);
    // No rejected recipients + 1 for the failed final reply = 1 error.
    EXPECT_EQ(1u, service->info()->errors.value().first);
}

TEST(SmtpOutModuleTest, WithoutSnmpNothingIsCounted)
{
    REQUIRE_AIOSMTPD();
    AioServer aio;
    ASSERT_TRUE(aio.running());
    Generation g;
    g.config.pools[DEFAULT_POOL_NAME] = test::poolFor({aio.address()});
    // Without snmpEnabled, the pool gets neither socket decorator nor subscriber, and reports are
    // not recorded.
    base::UniquePtr<SmtpOutModule> module = g.build();
    TestTransaction t;
    module->proxy().execute(t.transaction, DEFAULT_POOL_NAME);
    ASSERT_EQ(250u, t.transaction.report().response.code());
    // The connection is still open in the pool.
    EXPECT_TRUE(g.mgmt.monitor.get(mgmt::VAR_SMTP_CONNECTION_OUT).entries().empty());
    EXPECT_TRUE(g.mgmt.getServiceOut(aio.address()).empty());
    EXPECT_TRUE(g.mgmt.monitor.get(mgmt::VAR_SERVICE_OUT).entries().empty());
}

} // namespace
} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
