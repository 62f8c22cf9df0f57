// The data collector behind the checks: what the arbiter's status makes of
// the end of data, and what the spooled mail begins with.
#include "SmtpInHarness.h"

#include "libbase/tests/support/ChildProcess.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::smtpin::test;
namespace arbiter = tamrix::sorvane::arbiter;

namespace {

using Replies = std::vector<std::string>;

const char* const DATA_PYTHON = "/usr/bin/python3";
const char* const DATA_SWAKS = "/usr/bin/swaks";

SmtpInHarness::Options dataOptions()
{
    SmtpInHarness::Options options;
    options.localDomains->domains = {"local.example"};
    return options;
}

// Six replies: the greeting, EHLO, MAIL, RCPT, the end of data at index 4 and NOOP at index 5.
const std::vector<std::string> ONE_MAIL = {"EHLO c.example", "MAIL FROM:<s@sender.example>",
                                           "RCPT TO:<a@local.example>", "DATA Subject: one\n\nbody", "NOOP"};

class DataCollectorPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!havePeer(DATA_PYTHON))
            GTEST_SKIP() << "python3 is not installed";
    }
};

} // namespace

TEST_F(DataCollectorPeerTest, ArbiterStatusChoosesTheReply)
{
    SmtpInHarness harness(dataOptions());
    // The arbiter's text shows only for the two error statuses; REJECT answers 550 SPAM with the
    // mail's id, and the ids keep counting across the loop.
    const struct {
        arbiter::ArbiterStatus status;
        const char* reply;
    } rows[] = {
        {arbiter::ACCEPT, "250 OK id=SV1"},
        {arbiter::REJECT, "550 SPAM id=SV2"},
        {arbiter::TEMPORARY_ERROR, "450 queue busy"},
        {arbiter::PERMANENT_ERROR, "550 queue busy"},
    };
    for (const auto& row : rows) {
        // Sets the answer the arbiter gives to the next mail.
        harness.arbiter().answer(row.status, "queue busy");
        const Replies replies = smtpDialogue(harness, ONE_MAIL);
        ASSERT_EQ(6u, replies.size()) << row.reply;
        EXPECT_EQ(row.reply, replies[4]);
        EXPECT_EQ("250 OK", replies[5]) << "the session goes on";
    }
    // Every mail reaches the arbiter, whichever status it gets back: four in all.
    EXPECT_EQ(4u, harness.arbiter().mails().size());
}

TEST_F(DataCollectorPeerTest, FullQueueEndsTheSession)
{
    SmtpInHarness harness(dataOptions());
    // A failure text given with the answer gives a fixed 451, closes the session and is logged.
    harness.arbiter().answer(arbiter::ACCEPT, "", "Queue limit exceeeded");
    const Replies replies = smtpDialogue(harness, ONE_MAIL);
    ASSERT_EQ(6u, replies.size()) << ::testing::PrintToString(replies);
    EXPECT_EQ("451 Requested action aborted: error in processing", replies[4]);
    EXPECT_EQ("<closed>", replies[5]);
    ASSERT_TRUE(harness.waitForSessions(1));
    EXPECT_TRUE(harness.logged().has("Queue limit exceeeded"));
}

TEST_F(DataCollectorPeerTest, EveryMailBeginsWithOneReceivedField)
{
    SmtpInHarness::Options options = dataOptions();
    // 64 bytes is far below the body of about ten kilobytes.
    options.settings.spooler.maxBufferSize = 64; // the mail moves to a spool file
    options.settings.acl.xclient.set(net::Netmask(net::IpAddress("127.0.0.1"), 32), true);
    SmtpInHarness harness(options);
    // Ten lines of the longest length a line may have.
    const std::string line(998, 'x');
    std::string body = line;
    std::string stored = line;
    for (int i = 0; i < 9; ++i) {
        body += "\n" + line;
        // The body is sent with LF endings and stored with CR LF, which is what stored expects.
        stored += "\r\n" + line;
    }

    const Replies replies = smtpDialogue(
        harness, {"EHLO c.example", "XCLIENT HELO=evil+0D+0AX-Injected:+20yes", "MAIL FROM:<s@sender.example>",
                  "RCPT TO:<a@local.example>", "RCPT TO:<b@local.example>", "DATA Subject: two\n\n" + body,
                  "MAIL FROM:<s@sender.example>", "RCPT TO:<a@local.example>", "DATA Subject: one\n\nbody"});
    // Ten replies: the greeting and nine commands.
    ASSERT_EQ(10u, replies.size()) << ::testing::PrintToString(replies);
    EXPECT_NE('2', replies[2][0]) << "a HELO with CR LF is refused";
    EXPECT_EQ("250 OK id=SV1", replies[6]);
    EXPECT_EQ("250 OK id=SV2", replies[9]);

    const std::vector<std::string> mails = harness.arbiter().mails();
    ASSERT_EQ(2u, mails.size());
    // The HELO stays c.example because the XCLIENT was refused, and ESMTP follows from EHLO.
    const std::string start = "Received: from [127.0.0.1] (helo=c.example)\r\n"
                              "\tby mx.test.example with ESMTP (Sorvane 4.0.0)\r\n"
                              "\t(envelope-from <s@sender.example>)\r\n"
                              "\tid ";
    for (const std::string& mail : mails) {
        EXPECT_EQ(start, mail.substr(0, start.size()));
        // Searching from index 1 makes sure no second Received field follows the first.
        EXPECT_EQ(std::string::npos, mail.find("Received:", 1));
        EXPECT_EQ(std::string::npos, mail.find("X-Injected"));
    }
    // With two recipients the for clause names no one address.
    EXPECT_NE(std::string::npos, mails[0].find("\tfor <multiple-recipients>; "));
    // Each 998-byte line arrives whole, ended by CR LF.
    EXPECT_NE(std::string::npos, mails[0].find("\r\nSubject: two\r\n\r\n" + stored + "\r\n"));
    EXPECT_NE(std::string::npos, mails[1].find("\tfor <a@local.example>; "));
}

// What a client chose stays inside its place in the Received field: a
// quoted local part keeps its quotes, and inside the comments a
// parenthesis or backslash of an address or a HELO name is escaped.
TEST_F(DataCollectorPeerTest, ReceivedFieldKeepsClientTextInItsPlace)
{
    SmtpInHarness harness(dataOptions());
    const Replies replies =
        smtpDialogue(harness, {"EHLO [x:a)(b]", "MAIL FROM:<\"a)(b\\\\c\"@s.test>", "RCPT TO:<\"x)y\"@local.example>",
                               "DATA Subject: one\n\nbody", "MAIL FROM:<>", "RCPT TO:<postmaster>",
                               "DATA Subject: two\n\nbody"});
    ASSERT_EQ(8u, replies.size()) << ::testing::PrintToString(replies);
    EXPECT_EQ("250 OK id=SV1", replies[4]);
    EXPECT_EQ("250 OK id=SV2", replies[7]);
    const std::vector<std::string> mails = harness.arbiter().mails();
    ASSERT_EQ(2u, mails.size());
    // Inside the comments a parenthesis gets a backslash in front, and each of the two backslashes
    // of the sender's quoted pair is doubled, so the two become four.
    EXPECT_EQ("Received: from [127.0.0.1] (helo=[x:a\\)\\(b])\r\n"
              "\tby mx.test.example with ESMTP (Sorvane 4.0.0)\r\n"
              "\t(envelope-from <\"a\\)\\(b\\\\\\\\c\"@s.test>)\r\n",
              mails[0].substr(0, mails[0].find("\tid ")));
    // The for clause is not a comment, so its parenthesis is left as it came.
    EXPECT_NE(std::string::npos, mails[0].find("\tfor <\"x)y\"@local.example>; ")) << mails[0];
    // The null sender shows as <>.
    EXPECT_NE(std::string::npos, mails[1].find("\t(envelope-from <>)\r\n")) << mails[1];
    EXPECT_NE(std::string::npos, mails[1].find("\tfor <postmaster>; ")) << mails[1];
}

TEST_F(DataCollectorPeerTest, EmptyTemplateWritesNoReceivedField)
{
    SmtpInHarness::Options options = dataOptions();
    options.settings.receivedHeader.clear();
    SmtpInHarness harness(options);
    // swaks is used when it is installed, the harness's own dialogue otherwise; either way one
    // mail is sent.
    if (havePeer(DATA_SWAKS)) {
        const tamrix::test::CommandResult swaks = tamrix::test::runCommand(
            {DATA_SWAKS, "--server", "127.0.0.1", "--port", std::to_string(harness.address().port()), "--from",
             "s@sender.example", "--to", "a@local.example", "--helo", "c.example", "--timeout", "20", "--data",
             "Subject: plain\n\nbody"});
        EXPECT_EQ(0, swaks.status) << swaks.output;
        EXPECT_NE(std::string::npos, swaks.output.find("<-  250 OK id=SV1")) << swaks.output;
    } else {
        smtpDialogue(harness, {"EHLO c.example", "MAIL FROM:<s@sender.example>", "RCPT TO:<a@local.example>",
                               "DATA Subject: plain\n\nbody"});
    }
    const std::vector<std::string> mails = harness.arbiter().mails();
    ASSERT_EQ(1u, mails.size());
    // With the template cleared the stored mail is only the client's data, with CR LF endings.
    EXPECT_EQ("Subject: plain\r\n\r\nbody\r\n", mails[0]);
}
