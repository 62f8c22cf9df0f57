// The access-list, recipient and relay-address checks on the engine, seen
// by swaks and Python's smtplib over 127.0.0.1 and 127.0.0.2.
#include "SmtpInHarness.h"

#include "libbase/tests/support/ChildProcess.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "mgmt/ServiceInfo.h"
#include "mgmt/SmtpErrorInfo.h"
#include "mgmt/SmtpServiceInRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::smtpin::test;
namespace smtpin = tamrix::sorvane::smtpin;
namespace svmgmt = tamrix::sorvane::mgmt;

namespace {

using Replies = std::vector<std::string>;

const char* const PYTHON_PEER = "/usr/bin/python3";
const char* const SWAKS_PEER = "/usr/bin/swaks";

// Narrows the prefix length to the uint8_t that Netmask takes, so that tests can write plain
// integers such as 32 or 24.
net::Netmask network(const char* address, unsigned int bits)
{
    return net::Netmask(net::IpAddress(address), static_cast<uint8_t>(bits));
}

uint64_t errorCount(SmtpInHarness& harness, svmgmt::SmtpErrorReason reason, const std::string& text)
{
    // Reads the first member of the counter pair for this reason and text on the harness's inbound
    // service; the text is the SMTP command, or empty for connect-time refusals.
    return harness.mgmt().getServiceIn(harness.address())->error(reason, text)->count.value().first;
}

class AccessPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every test here speaks through Python's smtplib, so the whole fixture is skipped without
        // it; swaks is only optional.
        if (!havePeer(PYTHON_PEER))
            GTEST_SKIP() << "python3 is not installed";
    }
};

} // namespace

TEST_F(AccessPeerTest, ConnectListRefusesAndClosesOthers)
{
    SmtpInHarness::Options options;
    options.settings.acl.connect.set(network("127.0.0.1", 32), true);
    SmtpInHarness harness(options);

    EXPECT_EQ((Replies{"550 Access denied", "<closed>"}), smtpDialogue(harness, {"EHLO c.example"}, "127.0.0.2"));
    const Replies allowed = smtpDialogue(harness, {"QUIT"}, "127.0.0.1");
    // Two replies: the greeting and the answer to QUIT.
    ASSERT_EQ(2u, allowed.size());
    EXPECT_EQ("220 mx.test.example ESMTP Sorvane 4.0.0", allowed[0]);
    EXPECT_EQ(1u, errorCount(harness, svmgmt::REASON_ACCESS_LIST, ""));
    EXPECT_TRUE(harness.logged().has("]   Connect denied for 127.0.0.2"));

    if (havePeer(SWAKS_PEER)) {
        const tamrix::test::CommandResult swaks = tamrix::test::runCommand(
            {SWAKS_PEER, "--server", "127.0.0.1", "--port", std::to_string(harness.address().port()),
             "--local-interface", "127.0.0.2", "--to", "a@local.example", "--timeout", "20"});
        // swaks must exit nonzero on the refusal, and its attempt must raise the same counter to
        // 2.
        EXPECT_NE(0, swaks.status);
        EXPECT_NE(std::string::npos, swaks.output.find("<** 550 Access denied")) << swaks.output;
        EXPECT_EQ(2u, errorCount(harness, svmgmt::REASON_ACCESS_LIST, ""));
    }
}

TEST_F(AccessPeerTest, RelayingOnlyToLocalDomainsAndProxyCommandsNeedTheirRight)
{
    SmtpInHarness::Options options;
    options.localDomains->domains = {"local.example"};
    options.localDomains->failing = {"broken.example"};
    SmtpInHarness harness(options);

    const Replies replies = smtpDialogue(harness, {"EHLO c.example", "MAIL FROM:<s@sender.example>",
                                                   "RCPT TO:<a@other.example>", "RCPT TO:<postmaster>",
                                                   "RCPT TO:<Postmaster@other.example>",
                                                   "RCPT TO:<a@local.example>", "RCPT TO:<a@broken.example>",
                                                   "RCPT TO:<b@local.example>", "RSET",
                                                   "XFORWARD NAME=spoofed.example", "XCLIENT ADDR=192.0.2.9",
                                                   "NOOP"});
    // Reply 0 is the greeting, so each command's reply sits one index after the command's own
    // position in the list.
    ASSERT_EQ(13u, replies.size()) << ::testing::PrintToString(replies);
    EXPECT_EQ("550 Relaying denied", replies[3]);
    EXPECT_EQ("250 OK", replies[4]);
    EXPECT_EQ("550 Relaying denied", replies[5]);
    EXPECT_EQ("250 OK", replies[6]);
    // broken.example makes the local-domain query fail, which gives a temporary 451 rather than a
    // refusal.
    EXPECT_EQ("451 Requested action aborted: error in processing", replies[7]);
    EXPECT_EQ("250 OK", replies[8]); // the failure held for that one recipient
    // Without the XFORWARD and XCLIENT rights on the access list, both commands are refused and
    // the session carries on to NOOP.
    EXPECT_EQ("550 Not authorized", replies[10]);
    EXPECT_EQ("550 Not authorized", replies[11]);
    EXPECT_EQ("250 OK", replies[12]);
    // The two relay refusals are counted under the access-list reason with text RCPT, while the
    // refused XCLIENT adds nothing under the text XCLIENT.
    EXPECT_EQ(2u, errorCount(harness, svmgmt::REASON_ACCESS_LIST, "RCPT"));
    EXPECT_EQ(0u, errorCount(harness, svmgmt::REASON_ACCESS_LIST, "XCLIENT"));
    EXPECT_TRUE(harness.logged().has("Local domain check via fake-local failed \"local domains unreachable\""));
    EXPECT_TRUE(harness.logged().has("] Relaying denied for 127.0.0.1:"));
    EXPECT_TRUE(harness.logged().has(" to <a@other.example>"));
}

TEST_F(AccessPeerTest, RelayRightFollowsTheAddressAProxyAnnounced)
{
    SmtpInHarness::Options options;
    options.settings.acl.xclient.set(network("127.0.0.1", 32), true);
    options.settings.acl.relay.set(network("192.0.2.0", 24), true);
    SmtpInHarness harness(options);

    const Replies replies = smtpDialogue(
        harness, {"EHLO proxy.example", "MAIL FROM:<s@sender.example>", "RCPT TO:<a@other.example>", "RSET",
                  "XCLIENT ADDR=192.0.2.9", "EHLO c.example", "MAIL FROM:<s@sender.example>",
                  "RCPT TO:<a@other.example>", "RSET", "XCLIENT ADDR=198.51.100.1", "EHLO d.example",
                  "MAIL FROM:<s@sender.example>", "RCPT TO:<a@other.example>"});
    ASSERT_EQ(14u, replies.size()) << ::testing::PrintToString(replies);
    EXPECT_EQ("550 Relaying denied", replies[3]);
    // An accepted XCLIENT is answered with a fresh 220 greeting, so the client starts again with
    // EHLO.
    EXPECT_EQ("220", replies[5].substr(0, 3));
    EXPECT_EQ("250 OK", replies[8]);
    EXPECT_EQ("220", replies[10].substr(0, 3)); // the proxy's XCLIENT right stays
    EXPECT_EQ("550 Relaying denied", replies[13]);
}

TEST_F(AccessPeerTest, RecipientCheckAsksTheQuery)
{
    SmtpInHarness::Options options;
    options.localDomains->domains = {"local.example"};
    options.recipients = base::make_shared<FakeRecipients>();
    options.recipients->recipients = {"known@local.example"};
    options.recipients->failing = {"flaky@local.example"};
    SmtpInHarness harness(options);

    const Replies replies = smtpDialogue(
        harness, {"EHLO c.example", "MAIL FROM:<s@sender.example>", "RCPT TO:<known@local.example>",
                  "RCPT TO:<unknown@local.example>", "RCPT TO:<flaky@local.example>", "RCPT TO:<postmaster>"});
    // The bare postmaster, which the query does not know, is taken all the
    // same: every server must take it.
    EXPECT_EQ((Replies{"250 OK", "550 Invalid recipient", "451 Requested action aborted: error in processing",
                       "250 OK"}),
              Replies(replies.begin() + 3, replies.end()));
    EXPECT_TRUE(harness.logged().has("] Invalid recipient <unknown@local.example> from <s@sender.example>"));
    EXPECT_TRUE(harness.logged().has("] Recipient check via fake-recipients failed \"recipients unreachable\""));
    const auto service = harness.mgmt().getServiceIn(harness.address());
    // Neither the unknown recipient nor the failed query counts as a service error.
    EXPECT_EQ(0u, service->info()->errors.value().first);
}

TEST_F(AccessPeerTest, RelayAddressesAreRefused)
{
    SmtpInHarness::Options options;
    options.localDomains->domains = {"local.example"};
    SmtpInHarness harness(options);

    const struct {
        const char* recipient;
        const char* reply;
    } rows[] = {
        {"<user%host.example@local.example>", "550 Relaying denied"},
        {"<user%host@local.example>", "250 OK"},
        {"<host.example!user@local.example>", "550 Relaying denied"},
        {"<host!user@local.example>", "250 OK"},
        {"<user!host.example@local.example>", "250 OK"},
        {"<a!b.example!c@local.example>", "550 Relaying denied"},
        {"<\"user@host.example\"@local.example>", "550 Relaying denied"},
        {"<\"user@host\"@local.example>", "250 OK"},
    };
    std::vector<std::string> commands = {"EHLO c.example", "MAIL FROM:<s@sender.example>"};
    for (const auto& row : rows)
        commands.push_back(std::string("RCPT TO:") + row.recipient);
    const Replies replies = smtpDialogue(harness, commands);
    // Three leading replies (the greeting, EHLO and MAIL), then one reply per row.
    ASSERT_EQ(3u + sizeof rows / sizeof rows[0], replies.size());
    unsigned int refused = 0;
    for (std::size_t i = 0; i < sizeof rows / sizeof rows[0]; ++i) {
        EXPECT_EQ(rows[i].reply, replies[3 + i]) << rows[i].recipient;
        // Counts the refusals seen by the client, so the relay counter can be checked against the
        // table without keeping a second count by hand. For this table the count is 4.
        refused += replies[3 + i][0] == '5';
    }
    EXPECT_EQ(refused, errorCount(harness, svmgmt::REASON_RELAY, "RCPT"));
    EXPECT_TRUE(harness.logged().has("] Recipient address user%host.example@local.example rejected by "
                                     "relay address check"));
}
