// The connection table's row and the error counts over whole sessions.
#include "SmtpInHarness.h"

#include "libbase/tests/TempDir.h"
#include "libsmtp/tests/ClientPeers.h"
#include "libsmtp/SmtpProtocolConfig.h"
#include "mgmt/ServiceInfo.h"
#include "mgmt/SmtpErrorInfo.h"
#include "mgmt/SmtpServiceInRecord.h"
#include "smtpin/ConnectionTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::smtpin::test;
namespace smtpin = tamrix::sorvane::smtpin;
namespace svmgmt = tamrix::sorvane::mgmt;

namespace {

using Replies = std::vector<std::string>;

const char* const TABLE_PYTHON = "/usr/bin/python3";

// The row line of the first event that starts with the prefix, cut to the
// length of the expected text; empty when there is none.
std::string rowOf(const SmtpInHarness& harness, const std::string& event, const std::string& expected)
{
    // The trailing blank keeps an event from matching a longer one that begins with it; cutting
    // the row to the expected length lets a test check only the leading fields.
    for (const std::string& row : harness.rows())
        if (row.compare(0, event.size() + 1, event + " ") == 0)
            return row.substr(0, expected.size());
    return std::string();
}

#define EXPECT_ROW(harness, event, expected) EXPECT_EQ(expected, rowOf(harness, event, expected))

SmtpInHarness::Options tableOptions()
{
    SmtpInHarness::Options options;
    options.localDomains->domains = {"local.example"};
    // VRFY is offered so that the dialogue can use it between MAIL and RCPT as a counted command.
    options.settings.protocol.extensions.set(tamrix::smtp::EXTENSION_VRFY);
    return options;
}

class ConnectionTablePeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!havePeer(TABLE_PYTHON))
            GTEST_SKIP() << "python3 is not installed";
    }
};

} // namespace

TEST(SmtpInConnectionTable, CommandVerbs)
{
    // The verb is uppercased, leading blanks and tabs are skipped, and it ends at the first blank;
    // an empty or all-blank line gives an empty verb.
    EXPECT_EQ("MAIL", smtpin::ConnectionTable::getCommandVerb("mail from:<a@b>"));
    EXPECT_EQ("RCPT", smtpin::ConnectionTable::getCommandVerb("  \tRcpt TO:<a@b>"));
    EXPECT_EQ("NOOP", smtpin::ConnectionTable::getCommandVerb("noop"));
    EXPECT_EQ("", smtpin::ConnectionTable::getCommandVerb("   "));
    EXPECT_EQ("", smtpin::ConnectionTable::getCommandVerb(""));
}

TEST_F(ConnectionTablePeerTest, RowFollowsTheDialogue)
{
    SmtpInHarness harness(tableOptions());
    // 14 bytes of header, 106 lines of 78 bytes, 8 and the final CR LF:
    // 8292 bytes, delivered as 4096, 4096 and 100.
    std::string body = "Subject: x\n\n";
    for (int i = 0; i < 106; ++i)
        body += std::string(76, 'y') + "\n";
    body += std::string(8, 'z');
    const Replies replies = smtpDialogue(harness, {"EHLO a.example", "HELO b.example", "MAIL FROM:<s@sender.example>",
                                                   "NOOP", "VRFY someone", "RCPT TO:<a@local.example>",
                                                   "DATA " + body, "RSET"});
    // Nine replies: the greeting and eight commands; index 7 is the reply to the end of the data.
    ASSERT_EQ(9u, replies.size()) << ::testing::PrintToString(replies);
    EXPECT_EQ("250 OK id=SV1", replies[7]);
    // Rows are read only once the session has ended.
    ASSERT_TRUE(harness.waitForSessions(1));

    EXPECT_ROW(harness, "connect",
               "connect state=0 variant=SMTP helo= commands=0 recipients=0 bytes=0 mails=0 errors=0");
    // commands counts every command, NOOP and VRFY included: EHLO 1, HELO 2, MAIL 3, NOOP 4, VRFY
    // 5, RCPT 6; HELO turns the variant back to SMTP.
    EXPECT_ROW(harness, "ehlo", "ehlo state=1 variant=ESMTP helo=a.example commands=1 ");
    EXPECT_ROW(harness, "helo", "helo state=1 variant=SMTP helo=b.example commands=2 ");
    EXPECT_ROW(harness, "mailfrom", "mailfrom state=2 variant=SMTP helo=b.example commands=3 recipients=0 ");
    EXPECT_ROW(harness, "rcpt", "rcpt state=3 variant=SMTP helo=b.example commands=6 recipients=1 ");
    // The state goes back to 1 after the end of the data, and bytes is the 8292 worked out above.
    EXPECT_ROW(harness, "endofdata",
               "endofdata state=1 variant=SMTP helo=b.example commands=7 recipients=1 bytes=8292 mails=1 errors=0");
    EXPECT_ROW(harness, "reset",
               "reset state=1 variant=SMTP helo=b.example commands=8 recipients=1 bytes=8292 mails=1 errors=0");
}

TEST_F(ConnectionTablePeerTest, VariantAfterTlsAndAuth)
{
    base::test::TempDir dir("smtpin-table");
    const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 30 "
                                "-subj /CN=mx.test.example -keyout " +
                                dir.path("key.pem") + " -out " + dir.path("cert.pem") + " >/dev/null 2>&1";
    // The certificate is made before the aiosmtpd check, and any openssl failure fails the test.
    ASSERT_EQ(0, std::system(command.c_str()));
    if (!tamrix::smtp::clienttest::haveAiosmtpd())
        GTEST_SKIP() << "aiosmtpd is not installed";
    // The credentials go on to the relay, which knows alice's.
    tamrix::smtp::clienttest::AioServer relay(R"({"auth": "secret"})");
    ASSERT_TRUE(relay.running());
    SmtpInHarness::Options options = tableOptions();
    options.settings.protocol.extensions.set(tamrix::smtp::EXTENSION_AUTH);
    useServerTls(options.settings, dir.path("cert.pem"), dir.path("key.pem"));
    options.relay = relay.address();
    SmtpInHarness harness(options);

    const Replies replies = smtpDialogue(harness, {"EHLO a.example", "STARTTLS", "EHLO a.example",
                                                   "AUTH PLAIN AGFsaWNlAHNlY3JldA==", "NOOP"});
    // Six replies: the greeting, EHLO, STARTTLS, EHLO, AUTH and NOOP; index 4 is the AUTH reply.
    ASSERT_EQ(6u, replies.size()) << ::testing::PrintToString(replies);
    EXPECT_EQ("235", replies[4].substr(0, 3));
    ASSERT_TRUE(harness.waitForSessions(1));
    // The variant grows from ESMTP to ESMTPS after TLS and to ESMTPSA after AUTH; the state is 0
    // at starttls and tls and is 1 again at auth, after the second EHLO.
    EXPECT_ROW(harness, "starttls", "starttls state=0 variant=ESMTP ");
    EXPECT_ROW(harness, "tls", "tls state=0 variant=ESMTPS ");
    EXPECT_ROW(harness, "auth", "auth state=1 variant=ESMTPSA ");
}

TEST_F(ConnectionTablePeerTest, EngineRefusalsCountUnderTheirReasons)
{
    SmtpInHarness harness(tableOptions());
    // The broken MAIL is a syntax error under the verb MAIL, and the unknown FROB counts under an
    // empty verb.
    const Replies replies = smtpDialogue(harness, {"EHLO a.example", "mail from:<broken", "FROB", "QUIT"});
    ASSERT_EQ(5u, replies.size()) << ::testing::PrintToString(replies);
    ASSERT_TRUE(harness.waitForSessions(1));
    const auto service = harness.mgmt().getServiceIn(harness.address());
    EXPECT_EQ(1u, service->error(svmgmt::REASON_SYNTAX, "MAIL")->count.value().first);
    EXPECT_EQ(1u, service->error(svmgmt::REASON_SYNTAX, "")->count.value().first);
    // The service total is the sum of both: 2.
    EXPECT_EQ(2u, service->info()->errors.value().first);

    // A client that just goes away ends its session normally.
    smtpDialogue(harness, {});
    ASSERT_TRUE(harness.waitForSessions(2));
    // The total stays at 2, so the abrupt close added no error.
    EXPECT_EQ(2u, service->info()->errors.value().first);
}
