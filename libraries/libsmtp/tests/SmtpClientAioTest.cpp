// The SMTP client against aiosmtpd on 127.0.0.1, told how to answer and
// recording what it was sent: EHLO refusals, refused recipients, SIZE
// only when announced, AUTH PLAIN and LOGIN, STARTTLS with the second
// greeting, XCLIENT and XFORWARD for the announced attributes as xtext,
// arguments with line breaks, the profile's whole keywords, and a
// timed-out connection closed without QUIT.
#include "ClientFixtures.h"
#include "ClientPeers.h"

#include "libdebug/Exception.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libssl/SecureSocketManager.h"
#include "libsmtp/SmtpClientFactory.h"
#include "libsmtp/SmtpClientPool.h"
#include "libsmtp/SmtpClientPoolConfig.h"
#include "libsmtp/SmtpCommandFailed.h"
#include "libsmtp/SmtpTransaction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::smtp;
using namespace tamrix::smtp::clienttest;

namespace {

// 62 characters mixing CR LF, bare LF, a lone-dot line, a line starting with two dots and a last
// line with no end, so line endings and the dot-stuffing of SMTP data are both exercised.
const std::string MESSAGE = "Subject: aio test\r\n"
                            "\r\n"
                            "first\n"
                            ".\n"
                            "..two dots\r\n"
                            "last line without end";
// As the server stores it: CR LF everywhere, dots as sent.
const std::string STORED = "Subject: aio test\r\n"
                           "\r\n"
                           "first\r\n"
                           ".\r\n"
                           "..two dots\r\n"
                           "last line without end\r\n";

// Bundles a client factory for one server, an EventCounts fed by a Subscribe command, and a pool
// that is made on demand.
struct Relay {
    explicit Relay(const net::SocketAddress& server, const std::string& helo = "client.test.example")
    {
        // factoryConfig points the config at the server; only the HELO name is changed here.
        SmtpClientFactoryConfig config = factoryConfig(server);
        config.client.helo = helo;
        factory = base::make_shared<SmtpClientFactory>(net::DefaultSocketFactory::instance(),
                                                       net::DefaultResolver::instance(), config);
        // The Subscribe command feeds counts, whose connects, disconnects, quits and errors the
        // tests assert.
        factory->addCommand(base::make_shared<Subscribe>(counts), -1);
    }

    SmtpClientPool& pool()
    {
        // Made on first use, so tests that only call factory->create() never build a pool.
        if (m_pool.empty())
            m_pool = base::make_unique<SmtpClientPool>(factory, SmtpClientPoolConfig());
        return *m_pool;
    }

    EventCounts counts;
    base::SharedPtr<SmtpClientFactory> factory;

private:
    base::UniquePtr<SmtpClientPool> m_pool;
};

bool contains(const std::vector<std::string>& lines, const std::string& line)
{
    // True only for a line equal to the whole of line, not for a prefix.
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::size_t startingWith(const std::vector<std::string>& lines, const std::string& prefix)
{
    // A line shorter than prefix compares fewer characters and so never matches.
    return static_cast<std::size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
        return l.compare(0, prefix.size(), prefix) == 0;
    }));
}

std::string joined(const std::vector<std::string>& lines)
{
    std::string text;
    // The '|' separators make the command list readable in failure messages.
    for (const std::string& line : lines)
        text += line + "|";
    return text;
}

// Skips the test when aiosmtpd is missing and fails it when the server did not start; it expands
// to two statements, so it must not stand under an if without braces.
#define REQUIRE_AIO(server)                                                         \
    if (!haveAiosmtpd())                                                            \
        GTEST_SKIP() << "aiosmtpd is not installed (package python3-aiosmtpd)";     \
    ASSERT_TRUE((server).running()) << "aiosmtpd could not be started"

} // namespace

TEST(SmtpClientAioTest, EhloRefusedWith5xxFallsBackToHelo)
{
    // The argument tells the server how to answer; here every EHLO gets 502.
    AioServer server("{'ehlo': ['502 5.5.2 Error: command not recognized']}");
    REQUIRE_AIO(server);
    Relay relay(server.address());
    base::SharedPtr<SmtpClient> client = relay.factory->create();
    // A 5xx to EHLO is not fatal: the client greets with HELO and ends in PROTOCOL_HELO, with an
    // empty profile and without the ESMTP variant.
    EXPECT_EQ(client->state(), PROTOCOL_HELO);
    EXPECT_EQ(client->serverProfile(), SmtpProfile());
    EXPECT_FALSE(client->envelope().protocol.isSet(VARIANT_ESMTP));
    EXPECT_EQ(client->envelope().helo, "client.test.example");
    // Once refused, the connection greets with HELO only.
    client->sendHelo("again.example");

    io::MemoryDevice device(MESSAGE);
    SmtpTransaction transaction(address("s", "client.test.example"), address("r", "aio.example"), device);
    transaction.execute(*client);
    EXPECT_EQ(transaction.report().response.code(), 250u);

    const std::vector<std::string> commands = server.commands();
    // Exactly one EHLO: the fallback and the later sendHelo both use HELO.
    EXPECT_EQ(startingWith(commands, "EHLO "), 1u) << joined(commands);
    EXPECT_TRUE(contains(commands, "HELO client.test.example")) << joined(commands);
    EXPECT_TRUE(contains(commands, "HELO again.example")) << joined(commands);
    // No SIZE without EHLO.
    EXPECT_TRUE(contains(commands, "MAIL FROM:<s@client.test.example>")) << joined(commands);
}

TEST(SmtpClientAioTest, EhloRefusedWith4xxIsNoWorkingServer)
{
    // A 4xx to EHLO counts as a failed server: create throws and no HELO is tried.
    AioServer server("{'ehlo': ['421 4.3.2 Service shutting down']}");
    REQUIRE_AIO(server);
    Relay relay(server.address());
    try {
        relay.factory->create();
        ADD_FAILURE() << "a client without a greeting";
    } catch (const io::IoException& e) {
        // The factory's message wraps the command failure with its enhanced code, text and reply
        // code.
        EXPECT_EQ(e.message(), "No server available: SMTP command EHLO failed: 4.3.2 Service shutting down (421)");
    }
    const std::vector<std::string> commands = server.commands();
    EXPECT_EQ(startingWith(commands, "EHLO "), 1u) << joined(commands);
    EXPECT_EQ(startingWith(commands, "HELO "), 0u) << joined(commands);
    EXPECT_EQ(relay.counts.errors, 1);
    // Closed at once: neither QUIT nor the disconnect event.
    EXPECT_EQ(relay.counts.connects, 1);
    EXPECT_EQ(relay.counts.disconnects, 0);
    EXPECT_FALSE(contains(commands, "QUIT")) << joined(commands);
}

TEST(SmtpClientAioTest, TransactionsReportAcceptedAndRefusedRecipients)
{
    // The server refuses these two recipients with 550 and accepts all others.
    AioServer server("{'refuse': ['b@aio.example', 'x@aio.example']}");
    REQUIRE_AIO(server);
    Relay relay(server.address());

    io::MemoryDevice device(MESSAGE);
    SmtpTransaction mail(address("s", "client.test.example"),
                         {address("a", "aio.example"), address("b", "aio.example"), address("c", "aio.example")},
                         device);
    // execute reports success although one of the three recipients was refused.
    EXPECT_TRUE(relay.pool().execute(mail));
    const SmtpDeliveryReport& report = mail.report();
    EXPECT_EQ(report.accepted, (std::set<net::EmailAddress>{address("a", "aio.example"), address("c", "aio.example")}));
    ASSERT_EQ(report.rejected.size(), 1u);
    EXPECT_EQ(report.rejected.begin()->first, address("b", "aio.example"));
    EXPECT_EQ(report.rejected.begin()->second.code(), 550u);
    // An empty command means none failed the transaction; response holds the final 250.
    EXPECT_EQ(report.command, "");
    EXPECT_EQ(report.response.code(), 250u);
    EXPECT_EQ(report.server, server.address());
    // The size reported is the 66 bytes written after the line ends were normalised, not the 62 of
    // MESSAGE.
    EXPECT_EQ(report.size, static_cast<std::int64_t>(STORED.size()));
    EXPECT_GT(report.time.seconds(), 0.0);

    const std::vector<std::string> messages = server.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], STORED);
    // SIZE is announced by aiosmtpd: the estimate goes with MAIL.
    const std::vector<std::string> commands = server.commands();
    // The estimate adds a tenth: 62 + 62 / 10 = 68.
    const std::string size = std::to_string(MESSAGE.size() + MESSAGE.size() / 10);
    EXPECT_TRUE(contains(commands, "MAIL FROM:<s@client.test.example> SIZE=" + size)) << joined(commands);

    // A recipient call-out: MAIL and RCPT, no DATA.
    SmtpTransaction callout(address("s", "client.test.example"), address("x", "aio.example"));
    // Its only recipient refused, the call-out fails, and the report names RCPT TO with the 550.
    EXPECT_FALSE(relay.pool().execute(callout));
    EXPECT_EQ(callout.report().command, "RCPT TO");
    EXPECT_EQ(callout.report().response.code(), 550u);
    EXPECT_EQ(callout.report().rejected.count(address("x", "aio.example")), 1u);
    // A sender call-out: MAIL only.
    SmtpTransaction sender(address("s", "client.test.example"));
    EXPECT_TRUE(relay.pool().execute(sender));
    EXPECT_EQ(sender.report().response.code(), 250u);
    // Neither call-out stored a message, and all three transactions used the one connection.
    EXPECT_EQ(server.messages().size(), 1u);
    EXPECT_EQ(relay.counts.connects, 1);
}

TEST(SmtpClientAioTest, SizeOnlyWhenAnnounced)
{
    // The server leaves SIZE out of its EHLO reply, so MAIL must go without it.
    AioServer server("{'drop': ['SIZE']}");
    REQUIRE_AIO(server);
    Relay relay(server.address());
    io::MemoryDevice device(MESSAGE);
    SmtpTransaction mail(address("s", "client.test.example"), address("r", "aio.example"), device);
    EXPECT_TRUE(relay.pool().execute(mail));
    const std::vector<std::string> commands = server.commands();
    EXPECT_TRUE(contains(commands, "MAIL FROM:<s@client.test.example>")) << joined(commands);
}

TEST(SmtpClientAioTest, AuthPlainAndLogin)
{
    // 400 characters make the PLAIN response too long for the AUTH line, unlike the short wrong
    // password below.
    const std::string longPassword(400, 'p');
    // The server accepts only this password.
    AioServer server("{'auth': '" + longPassword + "'}");
    REQUIRE_AIO(server);
    Relay relay(server.address());

    Auth plain;
    plain.mechanism = SASL_PLAIN;
    plain.authcid = "alice";
    plain.password = longPassword;
    AuthCommand longPlain(plain);
    EXPECT_TRUE(relay.pool().execute(longPlain));

    Auth login = plain;
    login.mechanism = SASL_LOGIN;
    AuthCommand loginCommand(login);
    EXPECT_TRUE(relay.pool().execute(loginCommand));

    Auth wrong = plain;
    wrong.password = "secret";
    AuthCommand wrongCommand(wrong);
    // A refused AUTH makes execute throw SmtpCommandFailed rather than return false.
    try {
        relay.pool().execute(wrongCommand);
        ADD_FAILURE() << "a wrong password was accepted";
    } catch (const SmtpCommandFailed& e) {
        EXPECT_EQ(e.command(), "AUTH");
        EXPECT_EQ(e.response().code(), 535u);
    }

    // The server records each attempt's mechanism, authcid and password, in order.
    const std::vector<Record> auths = server.records("auth");
    ASSERT_EQ(auths.size(), 3u);
    EXPECT_EQ(auths[0].fields, (std::vector<std::string>{"PLAIN", "alice", longPassword}));
    EXPECT_EQ(auths[1].fields, (std::vector<std::string>{"LOGIN", "alice", longPassword}));
    EXPECT_EQ(auths[2].fields, (std::vector<std::string>{"PLAIN", "alice", "secret"}));
    const std::vector<std::string> commands = server.commands();
    // Over 512 characters: the credentials follow the 334 reply; a short
    // one goes on the command line.
    EXPECT_TRUE(contains(commands, "AUTH PLAIN")) << joined(commands);
    EXPECT_TRUE(contains(commands, "AUTH LOGIN")) << joined(commands);
    // The long PLAIN response is the base64 of NUL, alice, NUL and 400 characters: 407 bytes give
    // 4 × 136 = 544 characters, past the limit; only the short 'secret' attempt carries its
    // credentials on the AUTH PLAIN line.
    EXPECT_EQ(startingWith(commands, "AUTH PLAIN "), 1u) << joined(commands);
    // Every single command had a connection of its own.
    EXPECT_EQ(relay.counts.connects, 3);
    // No connection stays in the pool after the AUTH commands.
    EXPECT_EQ(relay.pool().connections(), 0u);
}

TEST(SmtpClientAioTest, StartTlsWithTheSecondGreeting)
{
    if (!haveAiosmtpd())
        GTEST_SKIP() << "aiosmtpd is not installed (package python3-aiosmtpd)";
    // The certificate and key for the server's TLS are made in a temporary directory.
    base::test::TempDir dir("smtpc-cert");
    std::string certificate, key;
    ASSERT_TRUE(makeCertificate(dir.path(), certificate, key));
    AioServer server("{'tls': ['" + certificate + "', '" + key + "']}");
    REQUIRE_AIO(server);
    Relay relay(server.address());
    // STARTTLS, the TLS upgrade and a HELO_IF_NEEDED greeting are added to the factory's commands
    // at position 0.
    relay.factory->addCommand(base::make_shared<StartTls>(), 0);
    relay.factory->addCommand(base::make_shared<TlsUpgrade>(ssl::SecureSocketManager::create()), 0);
    relay.factory->addCommand(base::make_shared<Helo>(base::BitFlags<HeloFlag, 32>(HELO_IF_NEEDED)), 0);

    {
        // The client lives only in this block, so it is gone before the server's records are read
        // and its QUIT is among the commands.
        base::SharedPtr<SmtpClient> client = relay.factory->create();
        // VARIANT_TLS comes from the STARTTLS upgrade, VARIANT_ESMTP from the EHLO greeting.
        EXPECT_TRUE(client->envelope().protocol.isSet(VARIANT_TLS));
        EXPECT_TRUE(client->envelope().protocol.isSet(VARIANT_ESMTP));
        EXPECT_EQ(client->state(), PROTOCOL_HELO);
        // The profile is the one of the greeting over TLS.
        EXPECT_FALSE(client->serverProfile().extensions.isSet(EXTENSION_STARTTLS));
        EXPECT_FALSE(client->secureSocket().empty());
        io::MemoryDevice device(MESSAGE);
        SmtpTransaction mail(address("s", "client.test.example"), address("r", "aio.example"), device);
        mail.execute(*client);
        EXPECT_EQ(mail.report().response.code(), 250u);
    }
    // Two EHLOs, one on each side of STARTTLS, told apart by the record's second field.
    const std::vector<Record> greetings = server.records("ehlo");
    ASSERT_EQ(greetings.size(), 2u);
    EXPECT_EQ(greetings[0].fields, (std::vector<std::string>{"client.test.example", "0"}));
    EXPECT_EQ(greetings[1].fields, (std::vector<std::string>{"client.test.example", "1"}));
    EXPECT_EQ(server.messages().size(), 1u);
    const std::vector<std::string> commands = server.commands();
    EXPECT_TRUE(contains(commands, "STARTTLS")) << joined(commands);
    EXPECT_TRUE(contains(commands, "QUIT")) << joined(commands);
}

TEST(SmtpClientAioTest, TlsFromTheFirstByte)
{
    if (!haveAiosmtpd())
        GTEST_SKIP() << "aiosmtpd is not installed (package python3-aiosmtpd)";
    base::test::TempDir dir("smtpc-cert");
    std::string certificate, key;
    ASSERT_TRUE(makeCertificate(dir.path(), certificate, key));
    AioServer server("{'smtps': ['" + certificate + "', '" + key + "']}");
    REQUIRE_AIO(server);
    Relay relay(server.address());
    // A secure socket manager on the factory starts TLS at connect, before the greeting.
    relay.factory->addSecureSocketManager(ssl::SecureSocketManager::create());
    base::SharedPtr<SmtpClient> client = relay.factory->create();
    EXPECT_FALSE(client->secureSocket().empty());
    // Only an upgrade counts as TLS in the envelope.
    EXPECT_FALSE(client->envelope().protocol.isSet(VARIANT_TLS));
    io::MemoryDevice device(MESSAGE);
    SmtpTransaction mail(address("s", "client.test.example"), address("r", "aio.example"), device);
    mail.execute(*client);
    EXPECT_EQ(mail.report().response.code(), 250u);
    EXPECT_EQ(server.messages().size(), 1u);
}

TEST(SmtpClientAioTest, XclientAndXforwardOnlyForAnnouncedAttributesAsXtext)
{
    // The server announces XCLIENT with NAME, ADDR and HELO only, and XFORWARD with NAME, ADDR and
    // SOURCE only.
    AioServer server("{'add': ['XCLIENT NAME ADDR HELO', 'XFORWARD NAME ADDR SOURCE']}");
    REQUIRE_AIO(server);
    Relay relay(server.address());
    // Each run builds a new transaction with the same XCLIENT and XFORWARD attributes and runs it
    // through the pool.
    auto run = [&]() {
        io::MemoryDevice device(MESSAGE);
        SmtpTransaction mail(address("s", "client.test.example"), address("r", "aio.example"), device);
        Xclient& xclient = mail.options().xclient;
        // The space in this name has to go out as xtext.
        xclient.name.set(XclientHostName("mail one.example"));
        xclient.addr.set(net::IpAddress("192.0.2.7"));
        xclient.port.set(4711);
        xclient.helo.set("h=1+2");
        Xforward& xforward = mail.options().xforward;
        // setUnavailable sends the [UNAVAILABLE] marker instead of a value.
        xforward.name.setUnavailable();
        xforward.addr.set(net::IpAddress("2001:db8::1"));
        xforward.proto.set("ESMTP");
        xforward.source.set(XFORWARD_REMOTE);
        return relay.pool().execute(mail);
    };
    EXPECT_TRUE(run());
    EXPECT_TRUE(run());

    // PORT was not announced for XCLIENT, PROTO not for XFORWARD.
    const std::vector<Record> xclients = server.records("xclient");
    ASSERT_EQ(xclients.size(), 1u) << "the attributes are in force after the first";
    // xtext writes space as +20, '=' as +3D and '+' as +2B, so h=1+2 becomes h+3D1+2B2.
    EXPECT_EQ(xclients[0].fields[0], "NAME=mail+20one.example ADDR=192.0.2.7 HELO=h+3D1+2B2");
    const std::vector<Record> xforwards = server.records("xforward");
    ASSERT_EQ(xforwards.size(), 2u) << "XFORWARD belongs to each transaction";
    // The IPv6 address goes out with the IPV6: prefix.
    for (const Record& record : xforwards)
        EXPECT_EQ(record.fields[0], "NAME=[UNAVAILABLE] ADDR=IPV6:2001:db8::1 SOURCE=REMOTE");
    // After XCLIENT the connection greets again with its own name.
    const std::vector<Record> greetings = server.records("ehlo");
    // One EHLO at connect and one after XCLIENT; the second run sends neither XCLIENT nor EHLO.
    EXPECT_EQ(greetings.size(), 2u);
    EXPECT_EQ(relay.counts.connects, 1);
}

TEST(SmtpClientAioTest, LineBreaksInAPathAreRefusedBeforeAnythingIsWritten)
{
    AioServer server;
    REQUIRE_AIO(server);
    Relay relay(server.address());
    io::MemoryDevice device(MESSAGE);
    // A sender holding CR LF would start a second command if it were written, so execute must
    // throw first.
    SmtpTransaction smuggler(address("a>\r\nRCPT TO:<victim", "aio.example"), address("r", "aio.example"), device);
    EXPECT_THROW(relay.pool().execute(smuggler), debug::InvalidArgumentException);
    // A bare LF in a recipient is refused as well.
    SmtpTransaction recipient(address("s", "client.test.example"), address("r\nDATA", "aio.example"), device);
    EXPECT_THROW(relay.pool().execute(recipient), debug::InvalidArgumentException);
    SmtpTransaction helo(address("s", "client.test.example"), address("r", "aio.example"), device);
    // The length is given so that the NUL stays inside the HELO name.
    helo.options().helo = std::string("x\0y", 3);
    EXPECT_THROW(relay.pool().execute(helo), debug::InvalidArgumentException);

    // Over the three attempts the server saw a single MAIL and no RCPT or DATA, so the shared
    // device was never read and no message was stored.
    const std::vector<std::string> commands = server.commands();
    EXPECT_EQ(startingWith(commands, "RCPT"), 0u) << joined(commands);
    EXPECT_EQ(startingWith(commands, "MAIL"), 1u) << joined(commands);
    EXPECT_EQ(startingWith(commands, "DATA"), 0u) << joined(commands);
    EXPECT_TRUE(server.messages().empty());
}

TEST(SmtpClientAioTest, ProfileIgnoresKeywordsInTheServerName)
{
    // STARTTLS and DSN appear only inside the server name and in longer keywords, and the profile
    // must take neither.
    AioServer server("{'hostname': 'starttls.example', 'add': ['STARTTLSX', 'DSNX']}");
    REQUIRE_AIO(server);
    Relay relay(server.address());
    base::SharedPtr<SmtpClient> client = relay.factory->create();
    EXPECT_FALSE(client->serverProfile().extensions.isSet(EXTENSION_STARTTLS));
    EXPECT_FALSE(client->serverProfile().extensions.isSet(EXTENSION_DSN));
    // 8BITMIME and SIZE, which the server announces itself, are still recognised.
    EXPECT_TRUE(client->serverProfile().extensions.isSet(EXTENSION_8BITMIME));
    EXPECT_TRUE(client->serverProfile().extensions.isSet(EXTENSION_SIZE));
}

TEST(SmtpClientAioTest, TimedOutConnectionIsClosedWithoutQuit)
{
    // The server waits 30 before answering DATA, far past the command timeout of 1.0 set below.
    AioServer server("{'data_delay': 30}");
    REQUIRE_AIO(server);
    // Built here rather than through Relay, because the command timeout must be in the config
    // before the factory exists.
    SmtpClientFactoryConfig config = factoryConfig(server.address());
    config.client.commandTimeout = base::Timeout(1.0);
    EventCounts counts;
    base::SharedPtr<SmtpClientFactory> factory = base::make_shared<SmtpClientFactory>(
        net::DefaultSocketFactory::instance(), net::DefaultResolver::instance(), config);
    factory->addCommand(base::make_shared<Subscribe>(counts), -1);
    SmtpClientPool pool(factory, SmtpClientPoolConfig());

    io::MemoryDevice device(MESSAGE);
    SmtpTransaction mail(address("s", "client.test.example"), address("r", "aio.example"), device);
    // The timeout reaches the caller as net::OperationTimedOut.
    EXPECT_THROW(pool.execute(mail), net::OperationTimedOut);
    // The timed-out connection is dropped, not pooled: no QUIT is sent, but the disconnect event
    // is raised.
    EXPECT_EQ(pool.connections(), 0u);
    EXPECT_EQ(pool.requests(), 0u);
    EXPECT_EQ(counts.quits, 0);
    EXPECT_EQ(counts.disconnects, 1);
    EXPECT_FALSE(contains(server.commands(), "QUIT"));
}

namespace {

// Writes every event as a line; reads the client while the event is being
// dispatched.
class Journal : public EventListener<StateEvent>,
                public EventListener<CommandEvent>,
                public EventListener<ErrorEvent>,
                public EventListener<HeloEvent>,
                public EventListener<MailfromEvent>,
                public EventListener<RcpttoEvent>,
                public EventListener<MessageEvent> {
public:
    // Keeps a reference to the client and reads it during dispatch, so the client must outlive
    // every event sent to the journal.
    explicit Journal(const SmtpClient& client) : m_client(client) {}

    // Records the client's state at dispatch time, as its number.
    void process(const StateEvent&) override { lines.push_back("state " + std::to_string(m_client.state())); }
    void process(const CommandEvent& e) override { lines.push_back("command " + e.command); }
    void process(const ErrorEvent& e) override { lines.push_back("error " + e.command); }
    void process(const HeloEvent&) override { lines.push_back("helo"); }
    void process(const MailfromEvent&) override { lines.push_back("mailfrom"); }
    void process(const RcpttoEvent& e) override { lines.push_back("rcptto " + e.recipient.toString()); }
    // Reads messageSize while the event runs; afterwards the envelope is already reset.
    void process(const MessageEvent&) override
    {
        lines.push_back("message " + std::to_string(m_client.envelope().messageSize));
    }

    // The dispatcher takes a SharedPtr, hence self; it is registered once for each of the seven
    // event types.
    void subscribe(const base::SharedPtr<Journal>& self, EventDispatcher& d)
    {
        d.add<StateEvent>(self);
        d.add<CommandEvent>(self);
        d.add<ErrorEvent>(self);
        d.add<HeloEvent>(self);
        d.add<MailfromEvent>(self);
        d.add<RcpttoEvent>(self);
        d.add<MessageEvent>(self);
    }

    std::vector<std::string> lines;

private:
    const SmtpClient& m_client;
};

} // namespace

TEST(SmtpClientAioTest, StepsRaiseTheirEventsAndRefusalsFail)
{
    AioServer server("{'data_reply': '554 5.7.1 Rejected as spam', 'refuse': ['no@aio.example']}");
    REQUIRE_AIO(server);
    Relay relay(server.address());
    base::SharedPtr<SmtpClient> client = relay.factory->create();
    base::SharedPtr<Journal> journal = base::make_shared<Journal>(*client);
    journal->subscribe(journal, client->dispatcher());
    // Adding the same listener twice for one event type throws ListenerAlreadyRegistered.
    EXPECT_THROW(client->dispatcher().add<CommandEvent>(journal), base::ListenerAlreadyRegistered);

    client->sendHelo("");
    // 5000 is only the SIZE argument, unrelated to the message sent later.
    client->sendMailfrom(address("s", "client.test.example"), 5000, DsnMailfrom());
    EXPECT_EQ(client->envelope().mailfrom, address("s", "client.test.example"));
    try {
        client->sendRcptto(address("no", "aio.example"), DsnRcptto());
        ADD_FAILURE() << "a refused recipient was accepted";
    } catch (const SmtpCommandFailed& e) {
        // The text holds the command, the enhanced code and text, and the reply code in
        // parentheses.
        EXPECT_EQ(std::string(e.what()), "SMTP command RCPT TO failed: 5.1.1 <no@aio.example>: Recipient address "
                                         "rejected (550)");
    }
    // A refused recipient leaves the client in PROTOCOL_MAILFROM, ready for another RCPT.
    EXPECT_EQ(client->state(), PROTOCOL_MAILFROM);
    client->sendRcptto(address("r", "aio.example"), DsnRcptto());
    io::MemoryDevice device(MESSAGE);
    // The server rejects the message after its end with 554.
    EXPECT_THROW(client->sendData(device), SmtpCommandFailed);
    // A refused message leaves the connection ready for the next one.
    EXPECT_EQ(client->state(), PROTOCOL_HELO);
    EXPECT_TRUE(client->envelope().recipients.empty());
    // Two errors, the refused RCPT and the refused end of data, against one MAIL FROM.
    EXPECT_EQ(client->errors(), 2u);
    EXPECT_EQ(client->mailfroms(), 1u);

    // A step's own event comes before its command event, and that before the state change; a
    // refusal raises only an error event, and after the refused data the state returns to 1
    // (PROTOCOL_HELO) before the DATA END error.
    EXPECT_EQ(journal->lines, (std::vector<std::string>{"helo", "command EHLO", "state 1", "mailfrom",
                                                         "command MAIL FROM", "state 2", "error RCPT TO",
                                                         "rcptto r@aio.example", "command RCPT TO", "state 3",
                                                         "command DATA", "state 4", "state 1", "error DATA END"}));
    // SIZE goes out when announced, whatever the number.
    EXPECT_TRUE(contains(server.commands(), "MAIL FROM:<s@client.test.example> SIZE=5000"));
}

TEST(SmtpClientAioTest, AMessageListenerSeesSizeAndTime)
{
    AioServer server;
    REQUIRE_AIO(server);
    Relay relay(server.address());
    base::SharedPtr<SmtpClient> client = relay.factory->create();
    base::SharedPtr<Journal> journal = base::make_shared<Journal>(*client);
    journal->subscribe(journal, client->dispatcher());
    // A size of 0 is passed here.
    client->sendMailfrom(address("s", "client.test.example"), 0, DsnMailfrom());
    client->sendRcptto(address("r", "aio.example"), DsnRcptto());
    io::MemoryDevice device(MESSAGE);
    // sendData returns the bytes written: 66 for this message.
    const std::int64_t sent = client->sendData(device);
    EXPECT_EQ(sent, static_cast<std::int64_t>(STORED.size()));
    // The last event is the return to state 1; the one before it, the message event, saw the size
    // just sent.
    EXPECT_EQ(journal->lines.back(), "state 1");
    EXPECT_EQ(journal->lines[journal->lines.size() - 2], "message " + std::to_string(sent));
    // Read afterwards, the envelope is reset already.
    EXPECT_EQ(client->envelope().messageSize, 0);
}

TEST(SmtpClientAioTest, ADroppedConnectionIsNotReused)
{
    AioServer server;
    REQUIRE_AIO(server);
    Relay relay(server.address());
    base::SharedPtr<SmtpClient> client = relay.factory->create();
    EXPECT_TRUE(client->isAlive());
    // Stopping the server drops the connection, and both isAlive and the factory's check notice
    // it.
    server.stop();
    EXPECT_FALSE(client->isAlive());
    EXPECT_FALSE(relay.factory->check(*client));
    // Releasing the last reference closes the client and raises its disconnect event.
    client.reset();
    EXPECT_EQ(relay.counts.disconnects, 1);
}

// A connection lost in the middle of a reply (greeting, EHLO, RCPT, end of
// data) fails the mail as a lost connection, and the client is closed: a
// cut 250 to the end of data is no delivery.
TEST(SmtpClientAioTest, AReplyCutByALostConnectionFailsTheMail)
{
    // Each entry configures the server to cut one reply short, covering the greeting, the EHLO
    // lines, RCPT and the end of data.
    const char* const cuts[] = {
        "['220 ', '220 aio']",
        "['250-aio.example', '250-aio.example\\r\\n']",
        "['250 2.1.5', '250']",
        "['250 2.0.0', '25']",
        "['250 2.0.0', '250']",
        "['250 2.0.0', '250 2.0.0 Ok: qu']",
        "['250 2.0.0', '250 2.0.0 Ok: queued\\r']",
    };
    // Each cut gets a fresh server, relay and transaction.
    for (const char* cut : cuts) {
        AioServer server(std::string("{'cut': ") + cut + "}");
        // A skip on the first pass ends the whole test.
        REQUIRE_AIO(server);
        Relay relay(server.address());
        io::MemoryDevice device(MESSAGE);
        SmtpTransaction mail(address("s", "client.test.example"), address("r", "aio.example"), device);
        // Stays 'delivered' only if execute returns; that text lacks 'Premature EOF', so the first
        // check then fails.
        std::string outcome = "delivered";
        // The catch branches label the outcome; only a plain IoException keeps its message without
        // a 'failure' prefix, so only it passes the second check.
        try {
            relay.pool().execute(mail);
        } catch (const io::ParseFailed& e) {
            outcome = "parse failure: " + e.message();
        } catch (const io::IoException& e) {
            outcome = e.message();
        } catch (const debug::Exception& e) {
            outcome = "other failure: " + e.message();
        }
        EXPECT_NE(std::string::npos, outcome.find("Premature EOF")) << cut << ": " << outcome;
        EXPECT_EQ(outcome.find("failure"), std::string::npos) << cut << ": " << outcome;
        // The broken connection is not kept in the pool, and no QUIT was tried.
        EXPECT_EQ(relay.pool().connections(), 0u) << cut;
        EXPECT_EQ(relay.counts.quits, 0) << cut;
    }
}
