// The SMTP client pool relaying to Postfix's smtp-sink on 127.0.0.1:
// connection reuse and closing, the published SMTP smuggling variants,
// SIZE and DSN only when announced, 7-bit conversion, refused recipients,
// waiting threads and fibers, failover and "No server available".
#include "ClientFixtures.h"
#include "ClientPeers.h"

#include "libbase/tests/LambdaTask.h"
#include "libbase/Timestamp.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libnet/IpAddress.h"
#include "libnet/Listener.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libscheduler/Fiber.h"
#include "libscheduler/Scheduler.h"
#include "libscheduler/SchedulerSocketFactory.h"
#include "libsmtp/SmtpClientFactory.h"
#include "libsmtp/SmtpClientPool.h"
#include "libsmtp/SmtpClientPoolConfig.h"
#include "libsmtp/SmtpTransaction.h"
#include "libthread/Thread.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::smtp;
using namespace tamrix::smtp::clienttest;

namespace {

// The line starting with a dot makes every send go through dot-stuffing.
const std::string MESSAGE = "Subject: sink test\r\n"
                            "\r\n"
                            "Hello.\r\n"
                            ".leading dot\r\n";

// A pool over one factory whose clients count their events.
struct Relay {
    // counts is declared before the factory, so it exists when Subscribe is given a reference to
    // it; the pool is built in the body, after addCommand, so every client it creates counts its
    // events.
    explicit Relay(const SmtpClientFactoryConfig& config, const SmtpClientPoolConfig& poolConfig = SmtpClientPoolConfig(),
                   net::SocketFactory& sockets = net::DefaultSocketFactory::instance())
        : factory(base::make_shared<SmtpClientFactory>(sockets, net::DefaultResolver::instance(), config))
    {
        factory->addCommand(base::make_shared<Subscribe>(counts), -1);
        pool = base::make_unique<SmtpClientPool>(factory, poolConfig);
    }

    // The device and the transaction live only for this call; the report is copied out before they
    // are destroyed, and only when a pointer is given.
    bool send(const std::string& text, const SmtpTransaction::Recipients& recipients, SmtpDeliveryReport* report = nullptr)
    {
        io::MemoryDevice device(text);
        SmtpTransaction transaction(address("sender", "client.test.example"), recipients, device);
        const bool ok = pool->execute(transaction);
        if (report != nullptr)
            *report = transaction.report();
        return ok;
    }

    bool send(const std::string& text = MESSAGE)
    {
        return send(text, {address("rcpt", "sink.example")});
    }

    EventCounts counts;
    base::SharedPtr<SmtpClientFactory> factory;
    base::UniquePtr<SmtpClientPool> pool;
};

// A loopback port on which nothing listens.
net::SocketAddress deadAddress()
{
    // Port 0 lets the system choose a free loopback port, and the address it chose is returned.
    return net::DefaultListenerFactory::instance()
        .listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 1)
        ->localAddress();
}

// Unbraced like REQUIRE_POSTFIX, so use it only as a statement of its own; it skips the test when
// smtp-sink is not installed and otherwise asserts that it started.
#define REQUIRE_SINK(sink)                                                         \
    if (!haveProgram(SINK))                                                        \
        GTEST_SKIP() << "smtp-sink is not installed (package postfix)";            \
    ASSERT_TRUE((sink).running()) << "smtp-sink could not be started"

} // namespace

TEST(SmtpClientSinkTest, PoolReusesTheConnectionAfterRset)
{
    Sink sink({}, true);
    REQUIRE_SINK(sink);
    Relay relay(factoryConfig(sink.address()));
    // Three mails over one connection: 1 connect and an RSET before each later mail, so 2 RSETs
    // for 3 messages.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(relay.send());
    EXPECT_EQ(relay.counts.connects, 1);
    EXPECT_EQ(relay.counts.rsets, 2);
    EXPECT_EQ(relay.counts.messages, 3);
    EXPECT_EQ(relay.pool->connections(), 1u);
    // All sends have returned, so the pool's request count is back to 0.
    EXPECT_EQ(relay.pool->requests(), 0u);

    const std::vector<std::string> dumps = sink.dumps(3);
    ASSERT_EQ(dumps.size(), 3u);
    for (const std::string& dump : dumps) {
        EXPECT_NE(dump.find("X-Helo-Args: client.test.example"), std::string::npos) << dump;
        EXPECT_NE(dump.find("X-Rcpt-Args: <rcpt@sink.example>"), std::string::npos) << dump;
        // The sink shows the data as received: the dot was doubled on the
        // wire and taken away again.
        EXPECT_NE(dump.find("\n.leading dot\n"), std::string::npos) << dump;
    }

    // flush closes the idle pooled connection with QUIT, giving exactly one quit and one
    // disconnect.
    relay.pool->flush();
    EXPECT_EQ(relay.pool->connections(), 0u);
    EXPECT_EQ(relay.counts.quits, 1);
    EXPECT_EQ(relay.counts.disconnects, 1);
}

TEST(SmtpClientSinkTest, SmugglingVariantsArriveAsOneMailEach)
{
    Sink sink({}, true);
    REQUIRE_SINK(sink);
    // The end-of-data sequences that some servers take for "<CR><LF>.<CR><LF>".
    const std::vector<std::string> endings = {"\n.\n", "\n.\r\n", "\r.\r", "\r\n.\n", "\r\n.\r", "\r.\r\n",
                                              "\n.\r", "\r.\n", std::string("\r\n\0.\r\n", 6)};
    Relay relay(factoryConfig(sink.address()));
    for (std::size_t i = 0; i < endings.size(); ++i) {
        // After each variant ending the body carries a complete second SMTP transaction; a server
        // that took the variant for the end of data would run those lines as a new mail.
        const std::string text = "Subject: variant " + std::to_string(i) + "\r\n\r\nbefore" + endings[i] +
                                 "MAIL FROM:<evil@attacker.example>\r\nRCPT TO:<victim@sink.example>\r\nDATA\r\n"
                                 "From: ceo@bank.example\r\n\r\nsmuggled " +
                                 std::to_string(i) + "\r\n.\r\n";
        SmtpDeliveryReport report;
        EXPECT_TRUE(relay.send(text, {address("rcpt", "sink.example")}, &report)) << i;
        // 250 is the answer to the one real end of data that closes the text.
        EXPECT_EQ(report.response.code(), 250u) << i;
    }
    relay.pool->flush();

    // One more would be a smuggled mail; the sink has had time to write it
    // before it answered the real end of data.
    const std::vector<std::string> dumps = sink.dumps(endings.size() + 1, 1.0);
    ASSERT_EQ(dumps.size(), endings.size());
    for (const std::string& dump : dumps) {
        // No dump may be opened by the embedded MAIL command; that command must appear in the body
        // with a plain line break, and the victim address must never follow a recipient argument
        // line.
        EXPECT_EQ(dump.find("X-Mail-Args: <evil"), std::string::npos) << dump;
        EXPECT_NE(dump.find("\nMAIL FROM:<evil@attacker.example>\n"), std::string::npos) << dump;
        EXPECT_NE(dump.find("smuggled"), std::string::npos) << dump;
        EXPECT_NE(dump.find("X-Rcpt-Args: <rcpt@sink.example>"), std::string::npos) << dump;
        EXPECT_EQ(dump.find("victim@sink.example>\nX-"), std::string::npos) << dump;
    }
}

TEST(SmtpClientSinkTest, DsnParametersOnlyWhenAnnounced)
{
    for (const bool announced : {true, false}) {
        // -N is used for the round in which the sink must not announce DSN.
        Sink sink(announced ? std::vector<std::string>() : std::vector<std::string>{"-N"}, true);
        REQUIRE_SINK(sink);
        Relay relay(factoryConfig(sink.address()));
        io::MemoryDevice device(MESSAGE);
        const net::EmailAddress rcpt = address("rcpt", "sink.example");
        SmtpTransaction transaction(address("sender", "client.test.example"), rcpt, device);
        Dsn& dsn = transaction.options().dsn;
        dsn.mailfrom.ret = FULL;
        // A space and "=" are not allowed raw in xtext: the space becomes +20 and "=" becomes +3D,
        // so "id 1=2" is sent as "id+201+3D2".
        dsn.mailfrom.envid = "id 1=2";
        dsn.mailfrom.given.set(DsnMailfrom::RET);
        dsn.mailfrom.given.set(DsnMailfrom::ENVID);
        DsnRcptto& r = dsn.rcptto[rcpt];
        r.notify.set(DsnRcptto::SUCCESS);
        r.notify.set(DsnRcptto::DELAY);
        r.given.set(DsnRcptto::NOTIFY);
        r.orcpt.type = "rfc822";
        // The "+" is itself encoded as +2B, so "orig+1" goes out as "orig+2B1".
        r.orcpt.address = "orig+1@sink.example";
        r.given.set(DsnRcptto::ORCPT);
        EXPECT_TRUE(relay.pool->execute(transaction));

        const std::vector<std::string> dumps = sink.dumps(1);
        ASSERT_EQ(dumps.size(), 1u);
        // The sink announces no SIZE: the estimate is never sent to it.
        EXPECT_EQ(dumps[0].find("SIZE="), std::string::npos) << dumps[0];
        if (announced) {
            EXPECT_NE(dumps[0].find("X-Mail-Args: <sender@client.test.example> RET=FULL ENVID=id+201+3D2\n"),
                      std::string::npos)
                << dumps[0];
            EXPECT_NE(dumps[0].find("X-Rcpt-Args: <rcpt@sink.example> NOTIFY=SUCCESS,DELAY "
                                    "ORCPT=rfc822;orig+2B1@sink.example\n"),
                      std::string::npos)
                << dumps[0];
        } else {
            // Without the DSN announcement neither command carries any parameter.
            EXPECT_NE(dumps[0].find("X-Mail-Args: <sender@client.test.example>\n"), std::string::npos)
                << dumps[0];
            EXPECT_NE(dumps[0].find("X-Rcpt-Args: <rcpt@sink.example>\n"), std::string::npos) << dumps[0];
        }
    }
}

TEST(SmtpClientSinkTest, SevenBitConversionForAServerWithout8BitMime)
{
    const std::string eightBit = "Subject: umlauts\r\n"
                                 "MIME-Version: 1.0\r\n"
                                 "Content-Type: text/plain; charset=utf-8\r\n"
                                 "Content-Transfer-Encoding: 8bit\r\n"
                                 "\r\n"
                                 "Gr\xc3\xbc\xc3\x9f"
                                 "e aus K\xc3\xb6ln\r\n";
    // Only the first case converts: the sink is started with -8 so it does not announce 8-bit
    // MIME, and mode is MODE_7BIT; mode 0 sends the raw bytes anyway, and a sink that announces
    // 8-bit receives them unconverted even under MODE_7BIT.
    struct Case {
        bool announces8Bit;
        int mode;
        bool converted;
    } cases[] = {{false, SmtpClientConfig::MODE_7BIT, true}, {false, 0, false}, {true, SmtpClientConfig::MODE_7BIT, false}};
    for (const Case& c : cases) {
        Sink sink(c.announces8Bit ? std::vector<std::string>() : std::vector<std::string>{"-8"}, true);
        REQUIRE_SINK(sink);
        SmtpClientFactoryConfig config = factoryConfig(sink.address());
        config.client.mode = c.mode;
        Relay relay(config);
        EXPECT_TRUE(relay.send(eightBit));
        const std::vector<std::string> dumps = sink.dumps(1);
        ASSERT_EQ(dumps.size(), 1u);
        const std::string& dump = dumps[0];
        // If any byte from this set appears in the dump, 8-bit data reached the sink.
        const bool has8Bit = dump.find_first_of(std::string("\x80\x81\x82\x83\x84\x85\x86\x87\x88\x89\x8a\x8b\x8c"
                                                            "\x8d\x8e\x8f\x90\x91\x92\x93\x94\x95\x96\x97\x98\x99"
                                                            "\x9a\x9b\x9c\x9d\x9e\x9f\xa0\xb6\xbc\xc3")) !=
                             std::string::npos;
        EXPECT_EQ(has8Bit, !c.converted) << dump;
        if (c.converted) {
            // A converted message must declare base64 and contain this encoded text of the body.
            EXPECT_NE(dump.find("Content-Transfer-Encoding: base64"), std::string::npos) << dump;
            EXPECT_NE(dump.find("R3LDvMOfZSBhdXMgS8O2bG4"), std::string::npos) << dump;
        } else {
            EXPECT_NE(dump.find("Gr\xc3\xbc\xc3\x9f"), std::string::npos) << dump;
        }
    }
}

TEST(SmtpClientSinkTest, EveryRecipientRefusedSendsNoData)
{
    // The sink answers every RCPT with this 550 reply.
    Sink sink({"-f", "RCPT", "-B", "550 5.1.1 No such user"}, true);
    REQUIRE_SINK(sink);
    Relay relay(factoryConfig(sink.address()));
    SmtpDeliveryReport report;
    EXPECT_FALSE(relay.send(MESSAGE, {address("a", "sink.example"), address("b", "sink.example")}, &report));
    // The report names the failing command and its reply; size 0 and a default timestamp show that
    // no message data was sent, and there is one error count for each refused recipient.
    EXPECT_EQ(report.command, "RCPT TO");
    EXPECT_EQ(report.response.code(), 550u);
    EXPECT_EQ(report.rejected.size(), 2u);
    EXPECT_TRUE(report.accepted.empty());
    EXPECT_EQ(report.size, 0);
    EXPECT_EQ(report.time, base::Timestamp());
    EXPECT_EQ(relay.counts.errors, 2);
    EXPECT_EQ(relay.counts.messages, 0);
    // The sink opens its dump at MAIL; no message went into it.
    for (const std::string& dump : sink.dumps(1, 0.5))
        EXPECT_EQ(dump.find("Subject: sink test"), std::string::npos) << dump;
}

TEST(SmtpClientSinkTest, ConnectionsEndAfterTheirMailAndErrorLimits)
{
    {
        Sink sink;
        REQUIRE_SINK(sink);
        SmtpClientPoolConfig poolConfig;
        // With at most 2 mails per connection, 5 sends use 3 connections; 2 have been closed, and
        // the third is still in the pool.
        poolConfig.maxMailsPerConnection = 2;
        Relay relay(factoryConfig(sink.address()), poolConfig);
        for (int i = 0; i < 5; ++i)
            EXPECT_TRUE(relay.send());
        // 2 + 2 + 1 mails.
        EXPECT_EQ(relay.counts.connects, 3);
        EXPECT_EQ(relay.counts.disconnects, 2);
    }
    {
        // Without -B the sink refuses RCPT with its default reply, so every send fails.
        Sink sink({"-f", "RCPT"});
        REQUIRE_SINK(sink);
        Relay relay(factoryConfig(sink.address()));
        // Three refusals: with maxErrors 3 the connection is kept.
        EXPECT_FALSE(relay.send(MESSAGE, {address("a", "x.example"), address("b", "x.example"),
                                          address("c", "x.example")}));
        EXPECT_EQ(relay.pool->connections(), 1u);
        // The fourth goes over the limit: closed after this transaction.
        EXPECT_FALSE(relay.send(MESSAGE, {address("d", "x.example")}));
        EXPECT_EQ(relay.pool->connections(), 0u);
        // The closed connection is not reused: this send opens the second connection.
        EXPECT_FALSE(relay.send(MESSAGE, {address("e", "x.example")}));
        EXPECT_EQ(relay.counts.connects, 2);
    }
}

TEST(SmtpClientSinkTest, XclientAttributesInForceNeedAFreshConnection)
{
    Sink sink;
    REQUIRE_SINK(sink);
    Relay relay(factoryConfig(sink.address()));
    // An empty name leaves XCLIENT unset for that transaction.
    auto run = [&](const std::string& name) {
        io::MemoryDevice device(MESSAGE);
        SmtpTransaction transaction(address("s", "client.test.example"), address("r", "sink.example"), device);
        if (!name.empty())
            transaction.options().xclient.name.set(XclientHostName(name));
        return relay.pool->execute(transaction);
    };
    EXPECT_TRUE(run("one.example"));
    EXPECT_EQ(relay.counts.connects, 1);
    // Covers the attribute in force: the same connection.
    EXPECT_TRUE(run("two.example"));
    EXPECT_EQ(relay.counts.connects, 1);
    // Would leave NAME=two.example in force: a new connection, the old one
    // closed.
    EXPECT_TRUE(run(""));
    EXPECT_EQ(relay.counts.connects, 2);
    EXPECT_EQ(relay.counts.disconnects, 1);
    EXPECT_EQ(relay.pool->connections(), 1u);
}

TEST(SmtpClientSinkTest, FullPoolMakesThreadsWait)
{
    // Every DATA answer comes after a second: the senders overlap.
    Sink sink({"-w", "1"});
    REQUIRE_SINK(sink);
    SmtpClientPoolConfig poolConfig;
    poolConfig.maxPoolSize = 1;
    Relay relay(factoryConfig(sink.address()), poolConfig);
    // Atomic because three threads increment it at the same time.
    std::atomic<int> delivered{0};
    std::vector<base::SharedPtr<thread::Thread>> threads;
    for (int i = 0; i < 3; ++i)
        threads.push_back(thread::Thread::create(base::test::task([&] {
            if (relay.send())
                ++delivered;
        })));
    threads.clear();
    EXPECT_EQ(delivered, 3);
    // The one pooled connection is handed from thread to thread: 1 connect and 2 RSETs for 3
    // mails.
    EXPECT_EQ(relay.counts.connects, 1);
    EXPECT_EQ(relay.counts.rsets, 2);
}

TEST(SmtpClientSinkTest, FullPoolMakesFibersWait)
{
    Sink sink({"-w", "1"});
    REQUIRE_SINK(sink);
    SmtpClientPoolConfig poolConfig;
    poolConfig.maxPoolSize = 1;
    // The scheduler's socket factory lets a fiber that waits on a socket or on the pool give way
    // to the other fibers.
    Relay relay(factoryConfig(sink.address()), poolConfig, scheduler::SchedulerSocketFactory::instance());
    int delivered = 0;
    int finished = 0;
    {
        scheduler::Scheduler scheduler;
        std::vector<base::SharedPtr<scheduler::Fiber>> fibers;
        for (int i = 0; i < 3; ++i) {
            fibers.push_back(scheduler::Fiber::create(base::test::task([&] {
                if (relay.send())
                    ++delivered;
                ++finished;
            })));
            scheduler.schedule(fibers.back(), base::Timestamp());
        }
        // A waiting fiber that blocked the thread would keep the first one
        // from ever finishing.
        scheduler.run();
    }
    // finished counts every fiber that returned, whether or not its send succeeded.
    EXPECT_EQ(finished, 3);
    EXPECT_EQ(delivered, 3);
    EXPECT_EQ(relay.counts.connects, 1);
}

TEST(SmtpClientSinkTest, FailoverBetweenRelays)
{
    Sink good;
    Sink refusing({"-f", "CONNECT", "-B", "554 5.3.2 No service"});
    REQUIRE_SINK(good);
    REQUIRE_SINK(refusing);

    // The unreachable relay and the one refusing its greeting come first.
    SmtpClientFactoryConfig config = factoryConfig(deadAddress(), 1);
    config.servers[2].push_back(net::HostPort("127.0.0.1", refusing.address().port()));
    config.servers[3].push_back(net::HostPort("127.0.0.1", good.address().port()));
    Relay relay(config);
    SmtpDeliveryReport report;
    EXPECT_TRUE(relay.send(MESSAGE, {address("r", "sink.example")}, &report));
    // The report names the server that finally took the mail.
    EXPECT_EQ(report.server, good.address());

    // Nothing left that works.
    SmtpClientFactoryConfig down = factoryConfig(deadAddress(), 1);
    down.servers[2].push_back(net::HostPort("127.0.0.1", refusing.address().port()));
    Relay none(down);
    try {
        none.send();
        ADD_FAILURE() << "delivered without a server";
    } catch (const io::IoException& e) {
        // When every server fails, the message carries the last reason, here the refused greeting.
        EXPECT_EQ(e.message(), "No server available: SMTP server not ready");
    }
    // A failed attempt leaves no connection and no waiting request in the pool.
    EXPECT_EQ(none.pool->connections(), 0u);
    EXPECT_EQ(none.pool->requests(), 0u);

    // With no servers configured at all, the error has no reason appended.
    SmtpClientFactoryConfig empty;
    Relay nothing(empty);
    try {
        nothing.send();
        ADD_FAILURE() << "delivered without a server";
    } catch (const io::IoException& e) {
        EXPECT_EQ(e.message(), "No server available");
    }
}
