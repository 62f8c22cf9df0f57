// The mail action processor with the job factory and the jobs it builds:
// which action ends a recipient's list, the placeholders, and what reaches
// real relays (aiosmtpd on 127.0.0.1 behind named pools and as a single
// server) for routing, forwards, copies, header changes and XCLIENT, plus
// the order and statuses of delete, reject and freeze jobs.
#include "arbiter/MailActionProcessor.h"
#include "ArbiterFakes.h"
#include "ClientPeers.h"
#include "arbiter/ArbiterStatus.h"
#include "common/tests/RecordingSink.h"
#include "libdebug/Exception.h"
#include "libio/MemoryDevice.h"
#include "liblog/Log.h"
#include "liblog/LogConfig.h"
#include "libmime/Email.h"
#include "libmime/ParserFlags.h"
#include "libnet/HostPort.h"
#include "mgmt/MgmtModule.h"
#include "smtpout/SmtpOutConfig.h"
#include "smtpout/SvSmtpOutProxy.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {
namespace {

using policy::MailAction;
using smtp::clienttest::AioServer;
using test::FakeFridgeProxy;
using test::FakeSdkProxy;
typedef MailActionProcessor::MailActions Actions;

net::EmailAddress rcpt(const std::string& text)
{
    return net::EmailAddress(text);
}

// The subject is put into the header as given, so a subject with CRLF and a space becomes a folded
// header line.
base::SharedPtr<mime::Email> processorMail(const std::string& subject)
{
    const std::string text =
        "From: s@example.org\r\nTo: a@x.example\r\nSubject: " + subject + "\r\n\r\nBody\r\n";
    io::MemoryDevice device(text);
    base::SharedPtr<mime::Email> mail = base::make_shared<mime::Email>();
    mail->parse(device, mime::allParserFlags(), 1);
    return mail;
}

MailAction deliver()
{
    return policy::Deliver();
}
MailAction reject()
{
    return policy::Reject();
}
MailAction remove()
{
    return policy::Delete();
}
MailAction freeze(sdkbase::types::FreezingReason reason, const std::string& detail)
{
    return policy::Freeze(reason, detail);
}
// A port of 0 marks the host as a pool name: the route cases below expect pool("p") to go through
// "pool p", while a real host and port goes through "server".
MailAction pool(const std::string& name)
{
    return policy::SetServer(net::HostPort(name, 0));
}
MailAction forward(const std::string& to)
{
    return policy::Forward(rcpt(to));
}
MailAction copyTo(const std::string& to)
{
    return policy::CopyTo(rcpt(to));
}
MailAction addHeader(const std::string& name, const std::string& value)
{
    return policy::AddHeader(name, value);
}

// Every named pool leads to one aiosmtpd; the routes taken are recorded in
// the order of the transactions.
class RoutingProxy : public smtpout::SmtpOutProxy {
public:
    explicit RoutingProxy(smtpout::SmtpOutProxy& real) : m_real(real) {}

    // Each route is recorded before the transaction runs, so the n-th route belongs to the n-th
    // MAIL FROM the relay sees, which deliveries() relies on.
    void execute(smtp::SmtpTransaction& transaction, const std::string& name) override
    {
        routes.push_back("pool " + name);
        m_real.execute(transaction, name);
    }
    void execute(smtp::SmtpTransaction& transaction, const net::HostPort& server) override
    {
        routes.push_back("server " + server.host() + ":" + std::to_string(server.port()));
        m_real.execute(transaction, server);
    }
    // Pool creation passes through and is not recorded.
    base::SharedPtr<smtp::SmtpClientPool> create(const common::SmtpOutPoolConfig& settings,
                                                 net::SocketFactory& socketFactory) override
    {
        return m_real.create(settings, socketFactory);
    }

    std::vector<std::string> routes;

private:
    smtpout::SmtpOutProxy& m_real;
};

// One mail's run through a processor: relays, fakes, envelope, log.
class ProcessorRun {
public:
    // Members are built in declaration order: aio first, then the configuration, management module
    // and real proxy, then route, the adapters and processor, so every object handed to a
    // constructor already exists; mail is parsed from subject before setMail uses it in the body.
    explicit ProcessorRun(const std::string& aioOptions = "{}",
                          base::BitFlags<RelayOption, 32> options = base::BitFlags<RelayOption, 32>(),
                          const std::string& subject = "Hello")
        : aio(aioOptions),
          m_mgmt("", "0"),
          m_real(m_config, m_mgmt),
          route(m_real),
          processor(sdk, route, fridge, base::Timeout(30), options),
          mail(processorMail(subject))
    {
        // All four pools lead to the same aiosmtpd, so a delivery reaches it whichever pool is
        // chosen and only the recorded route tells them apart.
        for (const char* name : {smtpout::DEFAULT_POOL_NAME, "p", "p1", "p2"}) {
            smtpout::SmtpOutPoolConfig settings;
            settings.factory.servers[0].push_back(net::HostPort("127.0.0.1", aio.address().port()));
            settings.factory.client.helo = "pool.example";
            settings.factory.client.commandTimeout = base::Timeout(smtp::clienttest::WAIT);
            settings.factory.connectTimeout = base::Timeout(smtp::clienttest::WAIT);
            m_config.pools[name] = settings;
            m_real.addPool(name, settings);
        }
        envelope.mailfrom = rcpt("s@example.org");
        envelope.helo = "client.example";
        envelope.peer = net::SocketAddress(net::IpAddress("192.0.2.9"), 4321);
        log::LogConfig config;
        log = log::Log(sink, config.messages, config.sections);
        // messageId is still empty here; the processor sees a value set later, as
        // DeletesRunBeforeRejectsAndFreezesMerge sets "F9" after construction and expects it in
        // the store.
        processor.setMail(messageId, envelope, mail);
    }

    // These address the relay by host and port instead of a pool; serverRoute() is the route
    // string RoutingProxy records for them.
    MailAction server() { return policy::SetServer(net::HostPort("127.0.0.1", aio.address().port())); }
    MailAction copyMail() { return policy::CopyMail(net::HostPort("127.0.0.1", aio.address().port())); }
    std::string serverRoute() { return "server 127.0.0.1:" + std::to_string(aio.address().port()); }

    // Processes the recipients, builds the jobs and runs them in order.
    void run(const std::map<std::string, Actions>& actions)
    {
        // Recipients are processed in the map's address order; finish() is called once all are in,
        // then jobs are popped and run until none is left, all writing to one report, with each
        // status kept in pop order.
        for (const auto& entry : actions)
            processor.process(rcpt(entry.first), entry.second);
        processor.finish();
        while (!processor.empty()) {
            base::SharedPtr<Job> job;
            processor.pop(job);
            statuses.push_back(job->execute(report, log));
        }
    }

    // "<route>: <target> <target>" per transaction, in order.
    std::vector<std::string> deliveries() const
    {
        std::vector<std::string> result;
        std::size_t index = 0;
        for (const std::string& command : aio.commands()) {
            if (command.compare(0, 9, "MAIL FROM") == 0) {
                result.push_back((index < route.routes.size() ? route.routes[index] : "?") + ":");
                ++index;
            } else if (command.compare(0, 7, "RCPT TO") == 0 && !result.empty()) {
                const std::string::size_type open = command.find('<');
                const std::string::size_type close = command.find('>', open);
                result.back() += " " + command.substr(open + 1, close - open - 1);
            }
        }
        return result;
    }

    AioServer aio;

private:
    smtpout::SmtpOutConfig m_config;
    mgmt::MgmtModule m_mgmt;
    smtpout::SvSmtpOutProxy m_real;

public:
    RoutingProxy route;
    FakeSdkProxy sdk;
    FakeFridgeProxy fridge;
    MailActionProcessor processor;
    std::string messageId;
    smtp::SmtpEnvelope envelope;
    base::SharedPtr<mime::Email> mail;
    common::test::RecordingSink sink;
    log::Log log;
    JobReport report;
    std::vector<std::int32_t> statuses;
};

// Skips the test when aiosmtpd is missing, since ProcessorRun starts one.
#define REQUIRE_AIOSMTPD()                 \
    if (!smtp::clienttest::haveAiosmtpd()) \
    GTEST_SKIP() << "aiosmtpd is not installed"

// One run serves all cases for the same recipient, and each case expects only its own list to
// decide. An empty list means deliver, an AddHeader does not end a list, the first exclusive
// action wins, a deliver does not stop a later reject, and forward and deliver each win when they
// come first.
TEST(MailActionProcessorTest, OneActionEndsEachList)
{
    REQUIRE_AIOSMTPD();
    struct FinalCase {
        const char* name;
        Actions actions;
        MailAction last;
    };
    const std::vector<FinalCase> cases = {
        {"empty list", {}, deliver()},
        {"first exclusive wins", {addHeader("X-A", "1"), reject(), deliver()}, reject()},
        {"freeze before delete",
         {freeze(sdkbase::types::FREEZING_REASON_SIM_COUNT, ""), remove()},
         freeze(sdkbase::types::FREEZING_REASON_SIM_COUNT, "")},
        {"exclusive after deliver", {deliver(), reject()}, reject()},
        {"forward first", {forward("f@y.example"), deliver()}, forward("f@y.example")},
        {"deliver first", {deliver(), forward("f@y.example")}, deliver()},
    };
    ProcessorRun run;
    for (const FinalCase& c : cases) {
        SCOPED_TRACE(c.name);
        run.processor.process(rcpt("r@x.example"), c.actions);
        EXPECT_EQ(policy::toString(c.last),
                  policy::toString(run.processor.getFinalMailAction(rcpt("r@x.example"))));
    }
    // After finish() the final actions are no longer available and asking for one fails an
    // assertion.
    run.processor.finish();
    EXPECT_THROW(run.processor.getFinalMailAction(rcpt("r@x.example")), debug::AssertionFailed);
}

TEST(MailActionProcessorTest, PlaceholdersAreFilledOnce)
{
    REQUIRE_AIOSMTPD();
    ProcessorRun run;
    run.sdk.addRecipient(rcpt("Bob@x.example"), policy::Features(policy::FEATURE_SPAM));
    run.sdk.types.emplace(rcpt("bob@x.example"),
                          base::MailType(base::mailtypes::MAJOR_SPAM, base::mailtypes::MINOR_NORMAL));
    run.sdk.ids[rcpt("bob@x.example")] = "U/3-0/0-0";
    run.sdk.virus = "Eicar";
    const base::MailType type(base::mailtypes::MAJOR_CLEAN, base::mailtypes::MINOR_EMPTY);
    // Each pair is input and expected output. A doubled % gives one % and is not expanded again
    // ("%%s" stays "%s"), a lone or unknown % sequence is kept as written, %T is the recipient's
    // type from the scan adapter and %t the type passed in, and %u keeps the recipient's case.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"100%% sure", "100% sure"},
        {"%%s", "%s"},
        {"trailing %", "trailing %"},
        {"%q%k", "%q%k"},
        {"%T/%t", "spam/clean.empty"},
        {"%c %f", "192.0.2.9 s@example.org"},
        {"%u at %d", "Bob at x.example"},
        {"[%s] %v %x %z", "[Hello] Eicar U/3-0/0-0 6"},
        {"%", "%"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, run.processor.expand(c.first, rcpt("Bob@x.example"), type)) << c.first;

    // Expanding an action fills its address too; an expanded address without @ is refused with
    // InvalidArgumentException.
    const MailAction copy =
        run.processor.expand(copyTo("%u-copy@archive.example"), rcpt("Bob@x.example"), type);
    EXPECT_EQ("Bob-copy@archive.example", copy.get<policy::CopyTo>().address.toString());
    try {
        run.processor.expand(forward("%u"), rcpt("Bob@x.example"), type);
        FAIL() << "an address without @ was taken";
    } catch (const debug::InvalidArgumentException& e) {
        EXPECT_EQ("missing `@'", e.message());
    }
}

// A folded subject, or a virus name or classification id with a line
// break, stays on one header line of the delivered copy.
TEST(MailActionProcessorTest, PlaceholderValuesCannotBreakHeaderLines)
{
    REQUIRE_AIOSMTPD();
    ProcessorRun run("{}", base::BitFlags<RelayOption, 32>(), "Hello\r\n world");
    run.sdk.addRecipient(rcpt("r@x.example"), policy::Features(policy::FEATURE_VIRUS));
    // The literal ends at its \0, so the x is not part of the string; push_back then adds one real
    // NUL byte after the final LF.
    run.sdk.virus = "Evil\r\nBcc: victim@y.example\n\0x";
    run.sdk.virus.push_back('\0');
    const base::MailType type(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_VIRUS);
    // The folding CRLF and its space collapse to one space in the expanded subject.
    EXPECT_EQ("[VIRUS] Hello world", run.processor.expand("[VIRUS] %s", rcpt("r@x.example"), type));
    // A list is expanded action by action, here the header value and the new subject.
    const Actions actions = run.processor.expand(
        Actions{addHeader("X-Virus", "%v"), policy::RewriteSubject("[VIRUS] %s")}, rcpt("r@x.example"), type);
    run.run({{"r@x.example", actions}});
    EXPECT_EQ(std::vector<std::int32_t>{ACCEPT}, run.statuses);
    ASSERT_EQ(1u, run.aio.messages().size());
    const std::string message = run.aio.messages()[0];
    // CR and LF each show as a space, keeping the would-be Bcc header inside X-Virus; the next
    // check confirms no line starts with Bcc:.
    EXPECT_NE(std::string::npos, message.find("X-Virus: Evil  Bcc: victim@y.example ")) << message;
    EXPECT_EQ(std::string::npos, message.find("\nBcc:")) << message;
    EXPECT_NE(std::string::npos, message.find("Subject: [VIRUS] Hello world")) << message;
}

struct RoadCase {
    const char* name;
    std::map<std::string, Actions> actions;
    std::vector<std::string> deliveries;
    // False where the order of deliveries follows mail object addresses.
    bool ordered = true;
};

TEST(MailActionProcessorTest, RecipientsMeetInDeliveriesByMailAndRelay)
{
    REQUIRE_AIOSMTPD();
    // The single server's port is known once the run's relay is up, so the
    // cases name it by a marker that the loop fills in.
    const std::vector<RoadCase> cases = {
        {"two plain recipients",
         {{"a@x.example", {}}, {"b@x.example", {deliver()}}},
         {"pool DEFAULT: a@x.example b@x.example"}},
        {"pool and single server",
         {{"a@x.example", {pool("p"), deliver()}},
          {"b@x.example", {policy::SetServer(net::HostPort("SERVER", 1))}}},
         {"SERVER: b@x.example", "pool p: a@x.example"}},
        {"forward shares the default delivery",
         {{"a@x.example", {forward("f@y.example")}}, {"b@x.example", {deliver()}}},
         {"pool DEFAULT: b@x.example f@y.example"}},
        {"copy joins the delivery",
         {{"a@x.example", {copyTo("c@y.example"), deliver()}}},
         {"pool DEFAULT: a@x.example c@y.example"}},
        {"copy apart from a routed delivery",
         {{"a@x.example", {copyTo("c@y.example"), pool("p"), deliver()}}},
         {"pool DEFAULT: c@y.example", "pool p: a@x.example"}},
        {"last SetServer wins",
         {{"a@x.example", {pool("p1"), copyTo("c@y.example"), pool("p2"), deliver()}}},
         {"pool DEFAULT: c@y.example", "pool p2: a@x.example"}},
        {"copies through another relay run first",
         {{"a@x.example", {policy::CopyMail(net::HostPort("SERVER", 1)), copyTo("c@y.example"), deliver()}},
          {"b@x.example", {deliver()}}},
         {"pool DEFAULT: b@x.example", "SERVER: a@x.example", "pool DEFAULT: c@y.example",
          "pool DEFAULT: a@x.example"}},
        // Composite jobs run in the order of their parts' objects.
        {"each recipient with copies has its own composite",
         {{"a@x.example", {policy::CopyMail(net::HostPort("SERVER", 1)), pool("p"), deliver()}},
          {"b@x.example", {policy::CopyMail(net::HostPort("SERVER", 1)), pool("p"), deliver()}}},
         {"SERVER: a@x.example", "SERVER: b@x.example", "pool p: a@x.example", "pool p: b@x.example"},
         false},
        {"equal header changes share a copy",
         {{"a@x.example", {addHeader("X-A", "1"), addHeader("X-B", "2")}},
          {"b@x.example", {addHeader("X-A", "1"), addHeader("X-B", "2")}},
          {"c@x.example", {addHeader("X-B", "2"), addHeader("X-A", "1")}}},
         {"pool DEFAULT: a@x.example b@x.example", "pool DEFAULT: c@x.example"},
         false},
    };
    // A fresh run per case, so routes and the relay's commands hold only that case's deliveries.
    for (const RoadCase& c : cases) {
        SCOPED_TRACE(c.name);
        ProcessorRun run;
        const net::HostPort relay("127.0.0.1", run.aio.address().port());
        std::map<std::string, Actions> actions = c.actions;
        // Cases name the single server as host "SERVER" port 1; such SetServer actions and every
        // CopyMail are pointed at this run's relay.
        for (auto& entry : actions) {
            for (MailAction& action : entry.second) {
                if (action.type() == policy::MAILACTION_SET_SERVER &&
                    action.get<policy::SetServer>().server.host() == "SERVER")
                    action = policy::SetServer(relay);
                if (action.type() == policy::MAILACTION_COPY_MAIL)
                    action = policy::CopyMail(relay);
            }
        }
        run.run(actions);
        std::vector<std::string> expected = c.deliveries;
        for (std::string& delivery : expected) {
            if (delivery.compare(0, 6, "SERVER") == 0)
                delivery = run.serverRoute() + delivery.substr(6);
        }
        std::vector<std::string> deliveries = run.deliveries();
        // Where the order depends on object addresses, both lists are sorted so only their content
        // is compared.
        if (!c.ordered) {
            std::sort(expected.begin(), expected.end());
            std::sort(deliveries.begin(), deliveries.end());
        }
        EXPECT_EQ(expected, deliveries);
        // Every job of every case is expected to accept.
        for (std::int32_t status : run.statuses)
            EXPECT_EQ(ACCEPT, status);
    }
}

TEST(MailActionProcessorTest, HeaderChangesGoOnTheCopyOnly)
{
    REQUIRE_AIOSMTPD();
    ProcessorRun run;
    run.run({{"a@x.example", {addHeader("X-Tag", "yes"), policy::RemoveHeader("To")}},
             {"b@x.example", {policy::RewriteSubject("[tag] Hello")}},
             {"c@x.example", {}}});
    // Each recipient has different changes, so three copies are sent, one per recipient.
    const std::vector<std::string> messages = run.aio.messages();
    ASSERT_EQ(3u, messages.size());
    // Delivered in the order of the mail objects' copies, which is not
    // fixed: find each by its recipient's change.
    int tagged = 0, rewritten = 0, plain = 0;
    for (const std::string& message : messages) {
        if (message.find("X-Tag: yes") != std::string::npos) {
            ++tagged;
            // RemoveHeader("To") is applied to a's copy only; the plain copy below keeps the To
            // header.
            EXPECT_EQ(std::string::npos, message.find("To: a@x.example"));
        } else if (message.find("Subject: [tag] Hello") != std::string::npos) {
            ++rewritten;
        } else {
            ++plain;
            EXPECT_NE(std::string::npos, message.find("Subject: Hello"));
            EXPECT_NE(std::string::npos, message.find("To: a@x.example"));
        }
    }
    EXPECT_EQ(1, tagged);
    EXPECT_EQ(1, rewritten);
    EXPECT_EQ(1, plain);
    EXPECT_EQ("Hello", run.mail->subject()) << "the bound mail is never changed";
}

TEST(MailActionProcessorTest, DeletesRunBeforeRejectsAndFreezesMerge)
{
    REQUIRE_AIOSMTPD();
    ProcessorRun run;
    // c and d both have FEATURE_NOC, so a report to the scan adapter is expected for their freeze.
    const policy::Features noc = policy::FEATURE_SPAM | policy::FEATURE_NOC;
    for (const char* r : {"c@x.example", "d@x.example"})
        run.sdk.addRecipient(rcpt(r), noc);
    run.sdk.calls.clear();
    run.messageId = "F9"; // written by the scan after setMail
    run.run({{"a@x.example", {reject()}},
             {"b@x.example", {remove()}},
             {"d@x.example", {freeze(sdkbase::types::FREEZING_REASON_SPAMTRAP, "trap")}},
             {"c@x.example", {freeze(sdkbase::types::FREEZING_REASON_IP_BLOCK, "block")}},
             {"e@x.example", {deliver()}}});
    // Five recipients yield four jobs: the freezes of c and d, though their reasons differ, merge
    // into one job that stores the mail once with both recipients; the single REJECT is the reject
    // job's.
    EXPECT_EQ((std::vector<std::int32_t>{ACCEPT, ACCEPT, REJECT, ACCEPT}), run.statuses);
    EXPECT_EQ("<reject>", run.report[rcpt("a@x.example")].command);
    EXPECT_EQ("<delete>", run.report[rcpt("b@x.example")].command);
    ASSERT_EQ(1u, run.fridge.mails.size());
    EXPECT_EQ("F9", run.fridge.mails[0].id);
    EXPECT_EQ((std::vector<std::string>{"c@x.example", "d@x.example"}), run.fridge.mails[0].recipients);
    EXPECT_EQ(30.0, run.fridge.mails[0].freezeTime);
    // The one nocInsert call carries c's detail "block", not d's "trap".
    EXPECT_EQ(std::vector<std::string>{"nocInsert 8 block"}, run.sdk.calls);
    // Only e reaches the relay; a, b, c and d are handled by their jobs.
    EXPECT_EQ(std::vector<std::string>{"pool DEFAULT: e@x.example"}, run.deliveries());
}

TEST(MailActionProcessorTest, RefusedFreezeAnswersItsRecipients451)
{
    REQUIRE_AIOSMTPD();
    ProcessorRun run;
    run.fridge.refusal = "fridge shut down";
    run.run({{"a@x.example", {freeze(sdkbase::types::FREEZING_REASON_SIM_BLOCK, "")}}});
    // The refusal turns into TEMPORARY_ERROR for the freeze job and a 451 entry carrying the
    // store's text, and the same text is logged.
    EXPECT_EQ(std::vector<std::int32_t>{TEMPORARY_ERROR}, run.statuses);
    const JobReportEntry& entry = run.report[rcpt("a@x.example")];
    EXPECT_EQ("<freeze>", entry.command);
    EXPECT_EQ(451u, entry.responseCode);
    EXPECT_EQ("fridge shut down", entry.responseText);
    EXPECT_EQ(std::vector<std::string>{"Freezing failed with error \"fridge shut down\""}, run.sink.lines);
}

TEST(MailActionProcessorTest, AutomaticXclientNamesTheClientOnlyWhenItSentNone)
{
    REQUIRE_AIOSMTPD();
    base::BitFlags<RelayOption, 32> automatic;
    automatic.set(AUTO_XCLIENT);
    struct XclientCase {
        const char* name;
        base::BitFlags<RelayOption, 32> options;
        const char* received; // nullptr: the client's own XCLIENT is empty
        std::vector<std::string> sent;
    };
    const std::vector<XclientCase> cases = {
        {"automatic", automatic, nullptr, {"ADDR=192.0.2.9 PORT=4321"}},
        {"client's own", automatic, "198.51.100.1", {"ADDR=198.51.100.1"}},
        {"off", base::BitFlags<RelayOption, 32>(), nullptr, {}},
    };
    for (const XclientCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The options make the relay offer XCLIENT with ADDR and PORT to the client.
        ProcessorRun run("{'add': ['XCLIENT ADDR PORT']}", c.options);
        // Setting the envelope's xclient address marks the client as having sent its own;
        // automatic mode then passes on only that ADDR, without a PORT, as the expected list
        // shows.
        if (c.received)
            run.envelope.xclient.addr.set(net::IpAddress(c.received));
        run.run({{"a@x.example", {}}});
        std::vector<std::string> sent;
        // The first field of each recorded xclient record holds the parameters the relay received;
        // with the option off none is sent.
        for (const smtp::clienttest::Record& record : run.aio.records("xclient"))
            sent.push_back(record.fields.at(0));
        EXPECT_EQ(c.sent, sent);
    }
}

} // namespace
} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
