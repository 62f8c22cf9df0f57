// The sendmail job against real relays on 127.0.0.1: aiosmtpd (told how to
// answer each recipient) and Postfix's smtp-sink (refusing MAIL or the end
// of data), through the outbound pools as the arbiter uses them. What a
// sender and the log see: report entries per recipient, the status, the
// log lines word for word and the commands the relay received.
#include "arbiter/SendmailJob.h"

#include "ClientPeers.h"
#include "arbiter/ArbiterStatus.h"
#include "common/Logging.h"
#include "common/tests/RecordingSink.h"
#include "libbase/Bindings.h"
#include "libio/MemoryDevice.h"
#include "liblog/Log.h"
#include "liblog/LogConfig.h"
#include "libmime/Email.h"
#include "libmime/ParserFlags.h"
#include "libnet/HostPort.h"
#include "libsmtp/Dsn.h"
#include "mgmt/MgmtModule.h"
#include "smtpout/SmtpOutConfig.h"
#include "smtpout/SvSmtpOutProxy.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {
namespace {

using smtp::clienttest::AioServer;
using smtp::clienttest::Sink;

// Both the command timeout and the connect timeout of the test pool use this wait, which bounds
// how long a case waits on a relay that stops answering.
const double WAIT = smtp::clienttest::WAIT;

net::EmailAddress mailAddress(const std::string& text)
{
    return net::EmailAddress(text);
}

// Parses a fixed message (From, To, Subject and a one-line body) into a fresh Email on every call,
// so no two jobs share one parsed object; only the source text is static.
base::SharedPtr<mime::Email> makeMail()
{
    static const std::string text = "From: s@example.org\r\nTo: a@example.net\r\nSubject: job\r\n\r\nHello\r\n";
    io::MemoryDevice device(text);
    base::SharedPtr<mime::Email> mail = base::make_shared<mime::Email>();
    mail->parse(device, mime::allParserFlags(), 1);
    return mail;
}

// A generation's outbound side with one pool "DEFAULT" over the relay, and
// a log that keeps every line.
class Relay {
public:
    // Members are built in declaration order, so m_config and m_mgmt exist before m_proxy is given
    // them, and sink exists before log is bound to it; moving a field below one that uses it would
    // hand over an unbuilt object. The pool goes into the config and into the proxy under the same
    // name the jobs select with setPool.
    explicit Relay(const net::SocketAddress& relay) : m_mgmt("", "0"), m_proxy(m_config, m_mgmt)
    {
        smtpout::SmtpOutPoolConfig pool;
        // The peer's own IP text and port become the pool's server, so each case's pool reaches
        // exactly the peer that case started.
        pool.factory.servers[0].push_back(net::HostPort(relay.ip().toString(), relay.port()));
        pool.factory.client.helo = "pool.example";
        pool.factory.client.commandTimeout = base::Timeout(WAIT);
        pool.factory.connectTimeout = base::Timeout(WAIT);
        m_config.pools[smtpout::DEFAULT_POOL_NAME] = pool;
        m_proxy.addPool(smtpout::DEFAULT_POOL_NAME, pool);
        log::LogConfig config;
        // A log over the default message and section sets, writing into sink. The bindings supply
        // the "[M1]" and "id SV1" that the expected lines below contain.
        log = log::Log(sink, config.messages, config.sections);
        log.bindings().set("message-id", "M1");
        log.bindings().set("mailfrom", "s@example.org");
        log.bindings().set("sorvane-id", "SV1");
    }

    // Handed to each SendmailJob; the pool named DEFAULT is the one setPool selects in most tests.
    smtpout::SmtpOutProxy& proxy() { return m_proxy; }

    // Collects every formatted line in lines, which the tests compare whole, count or search.
    common::test::RecordingSink sink;
    log::Log log;

private:
    // Kept alive next to m_proxy, which is built from it and from m_mgmt.
    smtpout::SmtpOutConfig m_config;
    mgmt::MgmtModule m_mgmt;
    smtpout::SvSmtpOutProxy m_proxy;
};

// One expected report entry: the command whose reply decided it and that reply's code.
struct Outcome {
    const char* command;
    unsigned int code;
};

struct Case {
    const char* name;
    // aiosmtpd options, or smtp-sink options when sinkOptions is not empty.
    const char* aioOptions;
    // Non-empty selects smtp-sink with these arguments, and aioOptions is then unused.
    std::vector<std::string> sinkOptions;
    // Recipient to its expected entry, for the three recipients a, b, c.
    std::map<std::string, Outcome> expected;
    // What execute is expected to return for the whole job.
    std::int32_t status;
};

// Skips the test when either peer program is missing, even where the test starts only aiosmtpd.
// The macro expands to an unbraced if, so it must stand as a statement of its own.
#define REQUIRE_PEERS()                                                                             \
    if (!smtp::clienttest::haveAiosmtpd() || !smtp::clienttest::haveProgram(smtp::clienttest::SINK)) \
    GTEST_SKIP() << "aiosmtpd or smtp-sink is not installed"

TEST(SendmailJobTest, RepliesLandOnTheirRecipients)
{
    REQUIRE_PEERS();
    // The status follows the worst reply among the three recipients: one 550 beside two 250s gives
    // PERMANENT_ERROR, but any 4xx makes it TEMPORARY_ERROR even beside 550s, as in "all refused"
    // (550, 550, 450). A relay refusing MAIL FROM or the end of data gives all three recipients
    // that same reply and command.
    const std::vector<Case> cases = {
        {"all accepted", "{}", {}, {{"a", {"DATA END", 250}}, {"b", {"DATA END", 250}}, {"c", {"DATA END", 250}}},
         ACCEPT},
        {"one refused 550", "{'refuse': ['b@example.net']}", {},
         {{"a", {"DATA END", 250}}, {"b", {"RCPT TO", 550}}, {"c", {"DATA END", 250}}}, PERMANENT_ERROR},
        {"one refused 452", "{'rcpt': {'c@example.net': '452 4.2.2 Mailbox full'}}", {},
         {{"a", {"DATA END", 250}}, {"b", {"DATA END", 250}}, {"c", {"RCPT TO", 452}}}, TEMPORARY_ERROR},
        {"all refused", "{'refuse': ['a@example.net', 'b@example.net'], 'rcpt': {'c@example.net': '450 4.7.1 Later'}}",
         {}, {{"a", {"RCPT TO", 550}}, {"b", {"RCPT TO", 550}}, {"c", {"RCPT TO", 450}}}, TEMPORARY_ERROR},
        {"one refused 450, one 550", "{'rcpt': {'a@example.net': '450 4.7.1 Later', 'b@example.net': '550 No'}}",
         {}, {{"a", {"RCPT TO", 450}}, {"b", {"RCPT TO", 550}}, {"c", {"DATA END", 250}}}, TEMPORARY_ERROR},
        {"MAIL FROM 4xx", "", {"-r", "MAIL"},
         {{"a", {"MAIL FROM", 450}}, {"b", {"MAIL FROM", 450}}, {"c", {"MAIL FROM", 450}}}, TEMPORARY_ERROR},
        {"end of data 5xx", "", {"-f", ".", "-B", "554 5.7.1 Refused"},
         {{"a", {"DATA END", 554}}, {"b", {"DATA END", 554}}, {"c", {"DATA END", 554}}}, PERMANENT_ERROR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::UniquePtr<AioServer> aio;
        base::UniquePtr<Sink> sink;
        net::SocketAddress address;
        // An empty sinkOptions selects aiosmtpd. Either way the peer must be running before its
        // address is taken, or the case stops there.
        if (c.sinkOptions.empty()) {
            aio = base::make_unique<AioServer>(c.aioOptions);
            ASSERT_TRUE(aio->running());
            address = aio->address();
        } else {
            sink = base::make_unique<Sink>(c.sinkOptions);
            ASSERT_TRUE(sink->running());
            address = sink->address();
        }
        // Built per case after the peer, so the pool points at this case's port.
        Relay relay(address);
        SendmailJob job(relay.proxy(), makeMail());
        job.setPool(smtpout::DEFAULT_POOL_NAME);
        job.setMailfrom(mailAddress("s@example.org"));
        // Each recipient is its own target, so three separate RCPT commands go out.
        for (const char* r : {"a", "b", "c"})
            job.addRecipient(mailAddress(std::string(r) + "@example.net"),
                             mailAddress(std::string(r) + "@example.net"));
        JobReport report;
        // execute fills report and returns the job's overall status.
        EXPECT_EQ(c.status, job.execute(report, relay.log));
        // Exactly one entry per recipient, whatever the relay answered.
        ASSERT_EQ(3u, report.size());
        for (const auto& e : c.expected) {
            const JobReportEntry& entry = report.at(mailAddress(e.first + "@example.net"));
            EXPECT_EQ(e.second.command, entry.command) << e.first;
            EXPECT_EQ(e.second.code, entry.responseCode) << e.first;
            // The response type's value equals the code's first digit less one, so 250 gives 1,
            // 452 gives 3 and 550 gives 4. Every entry's relay must be the peer that answered.
            EXPECT_EQ(static_cast<int>(e.second.code / 100 - 1), static_cast<int>(entry.responseType)) << e.first;
            EXPECT_EQ(address, entry.relay) << e.first;
        }
        // One log line per recipient.
        EXPECT_EQ(3u, relay.sink.lines.size());
    }
}

// A relay answering a recipient with a 1xx code has not taken the mail
// for it: a temporary failure, never an acceptance.
TEST(SendmailJobTest, PreliminaryReplyIsNoAcceptance)
{
    REQUIRE_PEERS();
    // c gets "150 Odd" at RCPT, while a is accepted normally.
    AioServer aio("{'rcpt': {'c@example.net': '150 Odd'}}");
    ASSERT_TRUE(aio.running());
    Relay relay(aio.address());
    SendmailJob job(relay.proxy(), makeMail());
    job.setPool(smtpout::DEFAULT_POOL_NAME);
    job.setMailfrom(mailAddress("s@example.org"));
    for (const char* r : {"a", "c"})
        job.addRecipient(mailAddress(std::string(r) + "@example.net"), mailAddress(std::string(r) + "@example.net"));
    JobReport report;
    EXPECT_EQ(TEMPORARY_ERROR, job.execute(report, relay.log));
    const JobReportEntry& refused = report.at(mailAddress("c@example.net"));
    EXPECT_EQ(150, refused.responseCode);
    // By the first-digit rule of the table test, 150 would give 0. Here it is recorded as TEMPFAIL
    // instead, and the job status is temporary.
    EXPECT_EQ(SmtpResponseType::TEMPFAIL, refused.responseType);
    EXPECT_EQ(SmtpResponseType::OK, report.at(mailAddress("a@example.net")).responseType);
}

TEST(SendmailJobTest, LogLinesWordForWord)
{
    REQUIRE_PEERS();
    // Only b is refused; a is accepted.
    AioServer aio("{'refuse': ['b@example.net']}");
    ASSERT_TRUE(aio.running());
    Relay relay(aio.address());
    SendmailJob job(relay.proxy(), makeMail());
    job.setPool(smtpout::DEFAULT_POOL_NAME);
    job.setMailfrom(mailAddress("s@example.org"));
    job.addRecipient(mailAddress("a@example.net"), mailAddress("a@example.net"));
    job.addRecipient(mailAddress("b@example.net"), mailAddress("b@example.net"));
    JobReport report;
    EXPECT_EQ(PERMANENT_ERROR, job.execute(report, relay.log));
    // One line per recipient, in the order added. An accepted recipient carries the relay's quoted
    // reply text after "response", a refused one after "error", and both name the pool after
    // "via".
    EXPECT_EQ((std::vector<std::string>{
                  "[M1] Delivered from <s@example.org> to <a@example.net> id SV1 via DEFAULT response "
                  "\"2.0.0 Ok: queued\"",
                  "[M1] Delivery failed from <s@example.org> to <b@example.net> id SV1 via DEFAULT error "
                  "\"5.1.1 <b@example.net>: Recipient address rejected\""}),
              relay.sink.lines);
    // The job leaves the pool name bound on the log after execute.
    EXPECT_EQ("DEFAULT", relay.log.bindings().get("pool"));
}

// Two recipients forwarded to one address: one RCPT, both get its reply,
// and each has its own line. DSN parameters go with the recipients' own
// addresses only: a forward target has none.
TEST(SendmailJobTest, ForwardedRecipientsShareOneRcptAndNoDsn)
{
    REQUIRE_PEERS();
    // The option adds DSN to what the server offers, and DSN parameters are then expected on the
    // RCPT commands.
    AioServer aio("{'add': ['DSN']}");
    ASSERT_TRUE(aio.running());
    Relay relay(aio.address());
    SendmailJob job(relay.proxy(), makeMail());
    job.setPool(smtpout::DEFAULT_POOL_NAME);
    job.setMailfrom(mailAddress("s@example.org"));
    job.addRecipient(mailAddress("fwd@example.com"), mailAddress("a@example.net"));
    job.addRecipient(mailAddress("fwd@example.com"), mailAddress("b@example.net"));
    job.addRecipient(mailAddress("c@example.net"), mailAddress("c@example.net"));
    smtp::Dsn dsn;
    for (const char* r : {"a@example.net", "b@example.net", "c@example.net"}) {
        smtp::DsnRcptto& p = dsn.rcptto[mailAddress(r)];
        p.notify.set(smtp::DsnRcptto::FAILURE);
        p.given.set(smtp::DsnRcptto::NOTIFY);
        p.orcpt.type = "rfc822";
        p.orcpt.address = r;
        p.given.set(smtp::DsnRcptto::ORCPT);
    }
    job.setDsn(dsn);
    JobReport report;
    job.execute(report, relay.log);

    std::vector<std::string> rcpts;
    // Keeps only the commands whose first seven characters are "RCPT TO".
    for (const std::string& command : aio.commands())
        if (command.compare(0, 7, "RCPT TO") == 0)
            rcpts.push_back(command);
    // Three recipients yield two RCPTs: c's carries its NOTIFY and ORCPT, while the shared
    // target's is bare. The vector comparison fixes their order as well.
    EXPECT_EQ((std::vector<std::string>{"RCPT TO:<c@example.net> NOTIFY=FAILURE ORCPT=rfc822;c@example.net",
                                        "RCPT TO:<fwd@example.com>"}),
              rcpts);
    // aiosmtpd takes no RCPT parameters; the forward target was accepted.
    EXPECT_EQ(250u, report.at(mailAddress("a@example.net")).responseCode);
    EXPECT_EQ(250u, report.at(mailAddress("b@example.net")).responseCode);
    // Three lines. The second and third belong to a and b, and both name the forward target after
    // "to".
    ASSERT_EQ(3u, relay.sink.lines.size());
    EXPECT_NE(std::string::npos, relay.sink.lines[1].find("to <fwd@example.com>"));
    EXPECT_NE(std::string::npos, relay.sink.lines[2].find("to <fwd@example.com>"));
}

TEST(SendmailJobTest, FailuresBecomeTemporaryForEveryRecipient)
{
    REQUIRE_PEERS();
    // error is the exact text every entry must carry, or nullptr when any non-empty text will do.
    struct FailureCase {
        const char* name;
        const char* pool;
        const char* aioOptions;
        const char* error;
    };
    const std::vector<FailureCase> cases = {
        {"unknown pool", "nosuch", "{}", "smtp relay pool does not exist"},
        {"dropped connection", smtpout::DEFAULT_POOL_NAME, "{'cut': ['354', '']}", nullptr},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        AioServer aio(c.aioOptions);
        ASSERT_TRUE(aio.running());
        Relay relay(aio.address());
        SendmailJob job(relay.proxy(), makeMail());
        job.setPool(c.pool);
        job.setMailfrom(mailAddress("s@example.org"));
        job.addRecipient(mailAddress("a@example.net"), mailAddress("a@example.net"));
        job.addRecipient(mailAddress("b@example.net"), mailAddress("b@example.net"));
        JobReport report;
        EXPECT_EQ(TEMPORARY_ERROR, job.execute(report, relay.log));
        ASSERT_EQ(2u, report.size());
        std::string error;
        // Every recipient gets the same entry: command "<send>", code 451, TEMPFAIL and an empty
        // relay address. The text is kept so the log can be checked against it.
        for (const auto& entry : report) {
            EXPECT_EQ("<send>", entry.second.command);
            EXPECT_EQ(451u, entry.second.responseCode);
            EXPECT_EQ(SmtpResponseType::TEMPFAIL, entry.second.responseType);
            EXPECT_EQ(net::SocketAddress(), entry.second.relay);
            error = entry.second.responseText;
        }
        if (c.error != nullptr) {
            EXPECT_EQ(c.error, error);
        } else {
            EXPECT_FALSE(error.empty());
        }
        // Three lines: first one about the whole mail (message id and pool, no recipient), then
        // one per recipient with the same error text.
        ASSERT_EQ(3u, relay.sink.lines.size());
        EXPECT_EQ("Delivery failed mail M1 via " + std::string(c.pool) + " error \"" + error + "\"",
                  relay.sink.lines[0]);
        EXPECT_EQ("[M1] Delivery failed from <s@example.org> to <a@example.net> id SV1 via " + std::string(c.pool) +
                      " error \"" + error + "\"",
                  relay.sink.lines[1]);
        // With an unknown pool the relay received no command at all.
        if (c.error != nullptr) {
            EXPECT_TRUE(aio.commands().empty());
        }
    }
}

TEST(SendmailJobTest, SingleServerIsNamedInTheLog)
{
    REQUIRE_PEERS();
    AioServer aio;
    ASSERT_TRUE(aio.running());
    Relay relay(aio.address());
    SendmailJob job(relay.proxy(), makeMail());
    // A single server replaces the pool, and the log then names it as host:port after "via".
    job.setServer(net::HostPort("127.0.0.1", aio.address().port()));
    job.setMailfrom(mailAddress("s@example.org"));
    job.addRecipient(mailAddress("a@example.net"), mailAddress("a@example.net"));
    JobReport report;
    EXPECT_EQ(ACCEPT, job.execute(report, relay.log));
    ASSERT_EQ(1u, relay.sink.lines.size());
    EXPECT_EQ("[M1] Delivered from <s@example.org> to <a@example.net> id SV1 via 127.0.0.1:" +
                  std::to_string(aio.address().port()) + " response \"2.0.0 Ok: queued\"",
              relay.sink.lines[0]);
}

// A later delivery of the same recipient (the main one after a copy)
// decides its entry; a recipient of another job keeps its own.
TEST(SendmailJobTest, LatestDeliveryOverwritesAnEarlierEntry)
{
    REQUIRE_PEERS();
    AioServer aio;
    ASSERT_TRUE(aio.running());
    Relay relay(aio.address());
    // The report is filled before execute and reused. execute writes its own entries into it
    // without clearing the others.
    JobReport report;
    JobReportEntry earlier;
    earlier.command = "<send>";
    earlier.responseType = SmtpResponseType::TEMPFAIL;
    earlier.responseCode = 451;
    report[mailAddress("A@Example.NET")] = earlier;
    report[mailAddress("z@example.net")] = earlier;
    SendmailJob job(relay.proxy(), makeMail());
    job.setPool(smtpout::DEFAULT_POOL_NAME);
    // No sender is set here, and the job still returns ACCEPT.
    job.addRecipient(mailAddress("a@example.net"), mailAddress("a@example.net"));
    EXPECT_EQ(ACCEPT, job.execute(report, relay.log));
    ASSERT_EQ(2u, report.size());
    EXPECT_EQ(250u, report.at(mailAddress("a@example.net")).responseCode);
    EXPECT_EQ(451u, report.at(mailAddress("z@example.net")).responseCode);
}

// A recipient reached through several targets keeps the reply of one
// delivery that speaks most against it, whatever the order of the targets:
// a temporary failure before a refusal, which would make the sender give
// up on a target that a retry may reach.
TEST(SendmailJobTest, WorstReplyOfSeveralTargetsDecides)
{
    REQUIRE_PEERS();
    // Worked through: r is reached via x (452) and y (550) and keeps 452. q is reached via y (550)
    // and z (accepted) and keeps 550 at RCPT TO. p, reached only via z, keeps 250. A temporary
    // reply outranks a refusal, a refusal outranks acceptance, and the status is TEMPORARY_ERROR.
    AioServer aio("{'rcpt': {'x@example.com': '452 4.2.2 Full', 'y@example.com': '550 5.1.1 Unknown'}}");
    ASSERT_TRUE(aio.running());
    Relay relay(aio.address());
    SendmailJob job(relay.proxy(), makeMail());
    job.setPool(smtpout::DEFAULT_POOL_NAME);
    job.addRecipient(mailAddress("x@example.com"), mailAddress("r@example.net"));
    job.addRecipient(mailAddress("y@example.com"), mailAddress("r@example.net"));
    job.addRecipient(mailAddress("y@example.com"), mailAddress("q@example.net"));
    job.addRecipient(mailAddress("z@example.com"), mailAddress("q@example.net"));
    job.addRecipient(mailAddress("z@example.com"), mailAddress("p@example.net"));
    JobReport report;
    EXPECT_EQ(TEMPORARY_ERROR, job.execute(report, relay.log));
    EXPECT_EQ(452u, report.at(mailAddress("r@example.net")).responseCode);
    EXPECT_EQ(550u, report.at(mailAddress("q@example.net")).responseCode);
    EXPECT_EQ("RCPT TO", report.at(mailAddress("q@example.net")).command);
    EXPECT_EQ(250u, report.at(mailAddress("p@example.net")).responseCode);
}

// Needs no peer. Each bad argument throws debug::Exception at once: a null mail in the
// constructor, an empty pool name, and an empty host or port 0 in setServer.
TEST(SendmailJobTest, BrokenSetUpIsAnAssertion)
{
    smtpout::SmtpOutConfig config;
    mgmt::MgmtModule mgmt("", "0");
    smtpout::SvSmtpOutProxy proxy(config, mgmt);
    EXPECT_THROW(SendmailJob(proxy, base::SharedPtr<mime::Email>()), debug::Exception);
    SendmailJob job(proxy, makeMail());
    EXPECT_THROW(job.setPool(""), debug::Exception);
    EXPECT_THROW(job.setServer(net::HostPort("", 25)), debug::Exception);
    EXPECT_THROW(job.setServer(net::HostPort("relay.example", 0)), debug::Exception);
}

TEST(JobReportTest, DefaultsAndResponseTypeNames)
{
    // A default entry has an empty command and text, code 0, and OK as its type.
    const JobReportEntry entry;
    EXPECT_TRUE(entry.command.empty());
    EXPECT_EQ(SmtpResponseType::OK, entry.responseType);
    EXPECT_EQ(0u, entry.responseCode);
    EXPECT_TRUE(entry.responseText.empty());
    EXPECT_EQ(std::string("preliminary"), toString(SmtpResponseType::PRELIMINARY));
    EXPECT_EQ(std::string("ok"), toString(SmtpResponseType::OK));
    EXPECT_EQ(std::string("intermediate"), toString(SmtpResponseType::INTERMEDIATE));
    EXPECT_EQ(std::string("tempfail"), toString(SmtpResponseType::TEMPFAIL));
    EXPECT_EQ(std::string("reject"), toString(SmtpResponseType::REJECT));
    // Any value outside the five named ones prints "unknown".
    EXPECT_EQ(std::string("unknown"), toString(static_cast<SmtpResponseType>(5)));
}

TEST(JobReportTest, TargetMapKeepsRecipientsOfOneTargetInOrderAdded)
{
    // Keyed by target and compared without case. Recipients of one target come back in insertion
    // order, b before a here, while a's entry under its own address stays separate.
    TargetMap map;
    map.insert(std::make_pair(mailAddress("Fwd@Example.com"), mailAddress("b@example.net")));
    map.insert(std::make_pair(mailAddress("a@example.net"), mailAddress("a@example.net")));
    map.insert(std::make_pair(mailAddress("fwd@example.com"), mailAddress("a@example.net")));
    const auto range = map.equal_range(mailAddress("FWD@example.COM"));
    ASSERT_EQ(2, std::distance(range.first, range.second));
    EXPECT_EQ(mailAddress("b@example.net"), range.first->second);
    EXPECT_EQ(mailAddress("a@example.net"), std::next(range.first)->second);
}

} // namespace
} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
