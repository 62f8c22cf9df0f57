// One mail's road through the arbiter, delivered to aiosmtpd on 127.0.0.1:
// local mail, mail nobody wants scanned, a scan for some recipients, a
// failed scan with and without tempfailOnScanError, a failing action query
// for one recipient, the reply text per status, the statistics per inbound
// service and mail type, and the log lines word for word.
#include "ArbiterSupport.h"
#include "libio/IoException.h"
#include "libio/SpoolerConfig.h"
#include "libmgmt/Counter.h"
#include "libnet/Netmask.h"
#include "libsmtp/SmtpResponse.h"
#include "mgmt/MailTypeInfo.h"
#include "mgmt/SmtpServiceInRecord.h"
#include "mgmt/SmtpServiceInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {
namespace {

using test::ArbiterSetup;

// Expands to a bare if statement with no braces, so it is used as the first statement of a test
// body, where it skips the whole test.
#define REQUIRE_AIOSMTPD_ROAD()            \
    if (!smtp::clienttest::haveAiosmtpd()) \
    GTEST_SKIP() << "aiosmtpd is not installed"

const std::string ROAD_MAIL = "From: s@example.org\r\nTo: a@x.example\r\nSubject: Road\r\nMessage-Id: "
                              "<m1@example.org>\r\n\r\nBody\r\n";

// Builds a feature bitmap with exactly the given features set, used as a per-recipient override of
// the default features.
base::Bitmap<policy::Feature> featureOverride(std::initializer_list<policy::Feature> features)
{
    base::Bitmap<policy::Feature> bitmap;
    for (policy::Feature feature : features)
        bitmap.set(feature);
    return bitmap;
}

struct RoadOutcome {
    ArbiterStatus status;
    std::string message;
    std::vector<std::string> delivered;
};

class Road {
public:
    Road()
    {
        setup.envelope.recipients = {net::EmailAddress("a@x.example"), net::EmailAddress("b@x.example")};
    }

    // inFile chooses whether ROAD_MAIL is spooled to a file or kept in memory, which decides
    // whether setup.sdk records "scan file" or "scan buffer".
    RoadOutcome run(bool inFile = false)
    {
        Arbiter& arbiter = setup.build();
        smtp::SmtpResponse response;
        RoadOutcome outcome;
        outcome.status = arbiter.process(setup.envelope, setup.spool(ROAD_MAIL, inFile), response);
        outcome.message = response.bindings().get("message");
        outcome.delivered = setup.aio->messages();
        // The reply is copied into the member so binding() can read bindings other than "message"
        // once run() has returned.
        m_response = response;
        return outcome;
    }

    std::string binding(const std::string& name) const { return m_response.bindings().get(name); }

    ArbiterSetup setup;

private:
    smtp::SmtpResponse m_response;
};

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// The setup's peer (192.0.2.9) is local, and every recipient wants the scan.
void makeRoadPeerLocal(Road& road)
{
    road.setup.config.nofilter.enabled = true;
    road.setup.config.nofilter.checks = sdkpp::NofilterConfig::CHECK_CLIENT_ADDRESS;
    road.setup.config.nofilter.localNetworks.set(net::Netmask(net::IpAddress("192.0.2.0"), 24), true);
    road.setup.policy.features.setDefaultFeatures(policy::Features(policy::FEATURE_SPAM));
}

TEST(ArbiterRoadTest, LocalMailIsDeliveredUnscanned)
{
    REQUIRE_AIOSMTPD_ROAD();
    Road road;
    makeRoadPeerLocal(road);
    const RoadOutcome outcome = road.run();
    EXPECT_EQ(ACCEPT, outcome.status);
    // No call recorded by setup.sdk may mention a scan at all.
    for (const std::string& call : road.setup.sdk.calls)
        EXPECT_EQ(std::string::npos, call.find("scan")) << call;
    ASSERT_EQ(1u, outcome.delivered.size());
    // An unscanned local mail gets no X-tidmark header of any kind.
    EXPECT_FALSE(has(outcome.delivered[0], "X-tidmark")) << outcome.delivered[0];
    // Only the first two log lines are compared: one DELIVER action per recipient, both clean with
    // no id.
    EXPECT_EQ((std::vector<std::string>{
                  "[C1-1] Action DELIVER to <a@x.example> as clean id <none>",
                  "[C1-1] Action DELIVER to <b@x.example> as clean id <none>",
              }),
              std::vector<std::string>(road.setup.sink.lines.begin(), road.setup.sink.lines.begin() + 2));
}

// A local mail after a scanned one through the same arbiter: the adapter is
// reset for it, so its reply does not carry the scanned mail's id.
TEST(ArbiterRoadTest, LocalMailAfterScannedMailCarriesNoStaleId)
{
    REQUIRE_AIOSMTPD_ROAD();
    Road road;
    makeRoadPeerLocal(road);
    // This id is what a scan returns, so it shows up in the reply's sorvane-id only when a scan
    // really ran.
    road.setup.sdk.scanResultId = "U/7-0/0-0";
    Arbiter& arbiter = road.setup.build();

    smtp::SmtpEnvelope remote = road.setup.envelope;
    remote.peer = net::SocketAddress(net::IpAddress("198.51.100.7"), 4321);
    smtp::SmtpResponse scanned;
    EXPECT_EQ(ACCEPT, arbiter.process(remote, road.setup.spool(ROAD_MAIL), scanned));
    ASSERT_EQ("U/7-0/0-0", scanned.bindings().get("sorvane-id"));

    // The recorded calls are cleared so that only the local mail's calls are checked: a single
    // "clear" and no scan.
    road.setup.sdk.calls.clear();
    smtp::SmtpResponse local;
    EXPECT_EQ(ACCEPT, arbiter.process(road.setup.envelope, road.setup.spool(ROAD_MAIL), local));
    EXPECT_EQ("", local.bindings().get("sorvane-id"));
    EXPECT_EQ(std::vector<std::string>{"clear"}, road.setup.sdk.calls);
}

// a wants the scan, b does not: one scan, b settled first with "noscan".
TEST(ArbiterRoadTest, ScanForThoseWhoWantIt)
{
    REQUIRE_AIOSMTPD_ROAD();
    for (bool inFile : {false, true}) {
        SCOPED_TRACE(inFile ? "spooled to a file" : "spooled in memory");
        Road road;
        road.setup.policy.features.setFeatures(featureOverride({policy::FEATURE_SPAM}),
                                               net::EmailAddress("a@x.example"));
        road.setup.sdk.type = base::MailType::fromString("spam");
        road.setup.sdk.id = "U/3-0/0-0";
        const RoadOutcome outcome = road.run(inFile);
        EXPECT_EQ(ACCEPT, outcome.status);
        // The adapter is cleared, only the recipient that wants the scan is added, and the mail is
        // scanned once, from a file or from a buffer depending on inFile.
        EXPECT_EQ((std::vector<std::string>{"clear", "addRecipient a@x.example",
                                            inFile ? "scan file" : "scan buffer"}),
                  road.setup.sdk.calls);
        ASSERT_EQ(2u, outcome.delivered.size());
        int scanned = 0, unscanned = 0;
        // Two copies are delivered: b's is marked "noscan" and carries no ID header, while a's
        // carries the scan's ID, its type and the spam verdict.
        for (const std::string& message : outcome.delivered) {
            if (has(message, "X-tidmark: noscan")) {
                ++unscanned;
                EXPECT_FALSE(has(message, "X-tidmark-ID")) << message;
            } else {
                ++scanned;
                EXPECT_TRUE(has(message, "X-tidmark-ID: U/3-0/0-0\r\n")) << message;
                EXPECT_TRUE(has(message, "X-tidmark-type: spam\r\n")) << message;
                EXPECT_TRUE(has(message, "X-tidmark: spam\r\n")) << message;
            }
        }
        EXPECT_EQ(1, scanned);
        EXPECT_EQ(1, unscanned);
        EXPECT_EQ("U/3-0/0-0", road.binding("sorvane-id"));
        EXPECT_EQ("spam", road.binding("type"));
        EXPECT_EQ("mailing-1", road.binding("mailing-id"));
        // The log opens with the scan line, then b's noscan action, then a's action with the scan
        // id.
        const std::vector<std::string> expected = {
            "[C1-1] Scanned from <s@example.org> to <multiple-recipients> by "
            "192.0.2.9:4321 as spam svid U/3-0/0-0",
            "[C1-1] Action DELIVER to <b@x.example> as unknown id <noscan>",
            "[C1-1] Action DELIVER to <a@x.example> as spam id U/3-0/0-0",
        };
        // This guard keeps begin() + expected.size() inside the vector before the slice is built.
        ASSERT_LE(expected.size(), road.setup.sink.lines.size());
        EXPECT_EQ(expected, std::vector<std::string>(road.setup.sink.lines.begin(),
                                                     road.setup.sink.lines.begin() + expected.size()));
        EXPECT_EQ("[C1-1] Job report for mail  from <s@example.org> to "
                  "<b@x.example> by 192.0.2.9:4321 response ok "
                  "command DATA END message \"250 2.0.0 Ok: queued\"",
                  road.setup.sink.lines.back());
    }
}

TEST(ArbiterRoadTest, FailedScanTempfailsOrDeliversMarked)
{
    REQUIRE_AIOSMTPD_ROAD();
    for (bool tempfail : {true, false}) {
        SCOPED_TRACE(tempfail ? "tempfail on" : "tempfail off");
        Road road;
        road.setup.config.tempfailOnScanError = tempfail;
        road.setup.policy.features.setDefaultFeatures(policy::Features(policy::FEATURE_SPAM));
        // Setting scanError makes setup.sdk fail the scan with this text, which is echoed in the
        // log and in the 451 reply.
        road.setup.sdk.scanError = "engine gone";
        const RoadOutcome outcome = road.run();
        // The failure is logged first whether or not tempfail is on.
        EXPECT_EQ(road.setup.sink.lines.at(0), "[C1-1] Scan failed for mail from <s@example.org> by "
                                               "192.0.2.9:4321 error \"engine gone\"");
        // With tempfailOnScanError, nothing is delivered and the job report names <scan> as the
        // failed command, with a 451 reply.
        if (tempfail) {
            EXPECT_EQ(TEMPORARY_ERROR, outcome.status);
            EXPECT_EQ(ARBITER_ABORTED_TEXT, outcome.message);
            EXPECT_TRUE(outcome.delivered.empty());
            EXPECT_EQ("[C1-1] Job report for mail  from <s@example.org> to "
                      "<a@x.example> by 192.0.2.9:4321 response "
                      "tempfail command <scan> message \"451 engine gone\"",
                      road.setup.sink.lines.at(1));
        } else {
            // Without it, one copy is delivered, marked with "X-tidmark: error", and the action is
            // logged as clean with no id.
            EXPECT_EQ(ACCEPT, outcome.status);
            ASSERT_EQ(1u, outcome.delivered.size());
            EXPECT_TRUE(has(outcome.delivered[0], "X-tidmark: error\r\n")) << outcome.delivered[0];
            EXPECT_EQ("[C1-1] Action DELIVER to <a@x.example> as clean id <none>",
                      road.setup.sink.lines.at(1));
        }
    }
}

// The parser takes every structure a mail may have under the arbiter's
// tolerant flags; what it cannot get past is a spool that fails on read.
class UnreadableSpool : public io::SpoolDevice {
public:
    // Only read() is replaced: every read throws an IoException, while write() and seek() keep the
    // base spool's behaviour.
    explicit UnreadableSpool(const io::SpoolerConfig& config) : io::SpoolDevice(config) {}
    std::size_t read(void*, std::size_t) override
    {
        throw io::IoException("Input/output error", __FILE__, __LINE__);
    }
};

TEST(ArbiterRoadTest, UnreadableMailIsATemporaryFailureForEveryRecipient)
{
    REQUIRE_AIOSMTPD_ROAD();
    Road road;
    road.setup.policy.features.setDefaultFeatures(policy::Features(policy::FEATURE_SPAM));
    Arbiter& arbiter = road.setup.build();
    const io::SpoolerConfig config(1u << 20, io::Path(road.setup.aio->directory()), "spool-",
                                   io::SpoolerConfig::DEFAULT_FILE_PERMISSIONS);
    UnreadableSpool spool(config);
    // The mail is written and the spool rewound, as for a normal spool, so the first failure is
    // the parser's read.
    spool.write(ROAD_MAIL.data(), ROAD_MAIL.size());
    spool.seek(0, io::FROM_BEGIN);
    smtp::SmtpResponse response;
    // The read failure ends processing before any scan: each recipient gets its own tempfail job
    // report naming <parse>.
    EXPECT_EQ(TEMPORARY_ERROR, arbiter.process(road.setup.envelope, spool, response));
    EXPECT_EQ(ARBITER_ABORTED_TEXT, response.bindings().get("message"));
    EXPECT_TRUE(road.setup.aio->messages().empty());
    EXPECT_EQ(std::vector<std::string>{}, road.setup.sdk.calls) << "nothing is scanned";
    EXPECT_EQ((std::vector<std::string>{"[C1-1] Job report for mail  from <s@example.org> to <a@x.example> by "
                                        "192.0.2.9:4321 response tempfail command <parse> message \"451 "
                                        "Input/output error\"",
                                        "[C1-1] Job report for mail  from <s@example.org> to <b@x.example> by "
                                        "192.0.2.9:4321 response tempfail command <parse> message \"451 "
                                        "Input/output error\""}),
              road.setup.sink.lines);
}

TEST(ArbiterRoadTest, FailingActionQueryHoldsBackOneRecipient)
{
    REQUIRE_AIOSMTPD_ROAD();
    Road road;
    road.setup.policy.features.setDefaultFeatures(policy::Features(policy::FEATURE_SPAM));
    Arbiter& arbiter = road.setup.build();
    road.setup.actions->failFor = "B@x.example";
    smtp::SmtpResponse response;
    const ArbiterStatus status = arbiter.process(road.setup.envelope, road.setup.spool(ROAD_MAIL), response);
    EXPECT_EQ(TEMPORARY_ERROR, status);
    ASSERT_EQ(1u, road.setup.aio->messages().size());
    EXPECT_EQ("Requested action aborted: error in processing", response.bindings().get("message"));
    const std::vector<std::string>& lines = road.setup.sink.lines;
    // The failed query is logged as a configuration error, and b gets a tempfail job report naming
    // <actions>.
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     "[C1-1] Action query failed for mail from "
                                     "<s@example.org> to <b@x.example> by "
                                     "192.0.2.9:4321 via configuration error "
                                     "\"action store unreachable\""));
    EXPECT_NE(lines.end(), std::find(lines.begin(), lines.end(),
                                     "[C1-1] Job report for mail  from <s@example.org> to "
                                     "<b@x.example> by 192.0.2.9:4321 "
                                     "response tempfail command <actions> message \"451 "
                                     "action store unreachable\""));
}

// The relay refuses a for good while b's actions cannot be found, so b is
// to be tried again: the sender must hear a temporary failure, or it gives
// up on b as well.
TEST(ArbiterRoadTest, ARecipientToRetryKeepsTheStatusTemporary)
{
    REQUIRE_AIOSMTPD_ROAD();
    Road road;
    road.setup.aio = base::make_unique<smtp::clienttest::AioServer>("{'refuse': ['a@x.example']}");
    smtpout::SmtpOutPoolConfig pool;
    pool.factory.servers[0].push_back(net::HostPort("127.0.0.1", road.setup.aio->address().port()));
    pool.factory.client.commandTimeout = base::Timeout(smtp::clienttest::WAIT);
    pool.factory.connectTimeout = base::Timeout(smtp::clienttest::WAIT);
    road.setup.out.addPool("REFUSING", pool);
    road.setup.policy.mailActions.addClient(policy::SetServer(net::HostPort("REFUSING", 0)),
                                            net::Netmask(net::IpAddress("192.0.2.0"), 24));
    road.setup.policy.features.setDefaultFeatures(policy::Features(policy::FEATURE_SPAM));
    Arbiter& arbiter = road.setup.build();
    road.setup.actions->failFor = "b@x.example";
    smtp::SmtpResponse response;
    EXPECT_EQ(TEMPORARY_ERROR, arbiter.process(road.setup.envelope, road.setup.spool(ROAD_MAIL), response));
    EXPECT_EQ(ARBITER_ABORTED_TEXT, response.bindings().get("message"));
    // Nothing reaches the relay: a is refused, and b is held back by the failing action query.
    EXPECT_TRUE(road.setup.aio->messages().empty());
}

TEST(ArbiterRoadTest, ReplyTextFollowsTheStatus)
{
    REQUIRE_AIOSMTPD_ROAD();
    // Each case gives the mail actions for the client network, an optional address for the relay
    // to refuse, and the status and reply text expected back.
    struct ReplyCase {
        const char* name;
        std::vector<policy::MailAction> actions;
        const char* refuse;
        ArbiterStatus status;
        const char* message;
    };
    // A delivered mail returns the relay's own text; deleting it for everyone gives a plain "OK";
    // a reject gives REJECT with the aborted text; a permanent refusal for b gives PERMANENT_ERROR
    // with the relay's rejection text.
    const std::vector<ReplyCase> cases = {
        {"delivered", {}, nullptr, ACCEPT, "2.0.0 Ok: queued"},
        {"all deleted", {policy::Delete()}, nullptr, ACCEPT, "OK"},
        {"rejected", {policy::Reject()}, nullptr, REJECT, ARBITER_ABORTED_TEXT},
        {"one refused by the relay",
         {},
         "b@x.example",
         PERMANENT_ERROR,
         "5.1.1 <b@x.example>: Recipient address rejected"},
    };
    for (const ReplyCase& c : cases) {
        SCOPED_TRACE(c.name);
        Road road;
        // The refusing server replaces setup.aio before the pool below reads its port, so the pool
        // reaches this server.
        if (c.refuse != nullptr)
            road.setup.aio = base::make_unique<smtp::clienttest::AioServer>(std::string("{'refuse': ['") +
                                                                            c.refuse + "']}");
        road.setup.policy.features.setDefaultFeatures(policy::Features(policy::FEATURE_SPAM));
        for (const policy::MailAction& action : c.actions)
            road.setup.policy.mailActions.addClient(action, net::Netmask(net::IpAddress("192.0.2.0"), 24));
        if (c.refuse != nullptr) {
            smtpout::SmtpOutPoolConfig pool;
            pool.factory.servers[0].push_back(net::HostPort("127.0.0.1", road.setup.aio->address().port()));
            pool.factory.client.commandTimeout = base::Timeout(smtp::clienttest::WAIT);
            pool.factory.connectTimeout = base::Timeout(smtp::clienttest::WAIT);
            road.setup.out.addPool("REFUSING", pool);
            road.setup.policy.mailActions.addClient(policy::SetServer(net::HostPort("REFUSING", 0)),
                                                    net::Netmask(net::IpAddress("192.0.2.0"), 24));
        }
        const RoadOutcome outcome = road.run();
        EXPECT_EQ(c.status, outcome.status);
        EXPECT_EQ(c.message, outcome.message);
    }
}

TEST(ArbiterRoadTest, StatisticsPerInboundServiceAndType)
{
    REQUIRE_AIOSMTPD_ROAD();
    Road road;
    // With snmpEnabled and an inbound service record for the envelope's local address, the run is
    // counted under that service and under its mail type.
    road.setup.config.snmpEnabled = true;
    road.setup.envelope.messageSize = ROAD_MAIL.size();
    const base::SharedPtr<mgmt::SmtpServiceInRecord> service =
        road.setup.mgmt.createServiceIn(road.setup.envelope.local);
    road.setup.policy.features.setDefaultFeatures(policy::Features(policy::FEATURE_SPAM));
    road.setup.sdk.type = base::MailType::fromString("bulk");
    road.run();
    // The second run arrives on another local address that has no service record, so the counts
    // below reflect the first run only.
    road.setup.envelope.local = net::SocketAddress(net::IpAddress("127.0.0.1"), 2525);
    road.run(); // no service on that address: not counted
    // An entry holds its record's lock while it is held: one at a time.
    {
        const base::SharedPtr<mgmt::SmtpServiceInfo> info = service->smtpInfo();
        // One mail, its two recipients, and bytes equal to the messageSize set above.
        EXPECT_EQ(1u, info->mails.value().first);
        EXPECT_EQ(2u, info->recipients.value().first);
        EXPECT_EQ(ROAD_MAIL.size(), info->bytes.value().first);
    }
    {
        const base::SharedPtr<mgmt::MailTypeInfo> bulk =
            service->mailType(base::MailType::fromString("bulk"));
        EXPECT_EQ(1u, bulk->mails.value().first);
        EXPECT_EQ(2u, bulk->recipients.value().first);
        EXPECT_EQ(ROAD_MAIL.size(), bulk->bytes.value().first);
    }
    // The scan typed the mail as bulk, so the clean type of the same service counts no mails.
    EXPECT_EQ(0u, service->mailType(base::MailType::fromString("clean"))->mails.value().first);
}

} // namespace
} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
