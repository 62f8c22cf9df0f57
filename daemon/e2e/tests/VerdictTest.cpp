// Spam and virus verdicts end to end: the real sorvane scanning against the
// fake classification-database server (its report answer scripted) and the
// fake antivirus daemon, with the downstream sink behind it. One gateway
// serves every test of the suite that a run holds; each recipient has its
// own mail actions, so a row of a table is one mail to one recipient. The
// configuration has no nofilter block, so that loopback clients are
// scanned.
#include "E2eSupport.h"

#include "libantivirus/tests/FakeSavapiDaemon.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace e2e {
namespace {

const char* const VERDICT_SUBJECT = "verdict road";
// The refusal text the configuration gives the end of data.
const char* const VERDICT_REFUSAL = "550 Refused by policy, id ";
// The name the fake antivirus daemon gives the test string.
const char* const VERDICT_VIRUS = "Eicar-Test-Signature";
const char* const VERDICT_VIRUS_TYPE = "X-tidmark-type: dangerous.virus\r\n";

// Everything one gateway needs, started once for the suite.
struct VerdictRoad {
    VerdictRoad()
    {
        if (!svproto::test::TestKeys::instance().ok()) {
            skipped = svproto::test::TestKeys::instance().failure();
            return;
        }
        if (!sink.started() || !antivirus.started()) {
            skipped = !sink.started() ? sink.failure() : antivirus.failure();
            return;
        }
        answer(svproto::ReportResponse());
        classifier.emplace(std::vector<std::string>{"--answer", "2=" + answerDir.path("answer-2")});
        if (!classifier->started()) {
            skipped = classifier->failure();
            return;
        }
        smtpPort = freeLoopbackPort();
        daemon.emplace(configText(), smtpPort);
        writeTestKeys(*daemon);
        started = daemon->start();
    }

    // Recipients without a block of their own get the built-in actions.
    std::string configText() const
    {
        const std::string sinkAddress = "127.0.0.1:" + std::to_string(sink.port());
        return "<smtpserver>\n"
               "  listenaddress 127.0.0.1:" + std::to_string(smtpPort) + "\n"
               "  <localdomains>\n    example.test\n  </localdomains>\n"
               "  <recipients>\n    domain example.test\n  </recipients>\n"
               "  <messages>\n    endofdata-reject \"Refused by policy, id %(sorvane-id)\"\n  </messages>\n"
               "</smtpserver>\n"
               "<smtprelay>\n  server " + sinkAddress + "\n</smtprelay>\n"
               "<spamengine>\n"
               "  server 127.0.0.1:" + std::to_string(classifier->port()) + "\n"
               "  clientkeyfile \"client.der\"\n"
               "  serverkeyfile \"server.der\"\n"
               "  temprejectonerror yes\n"
               "  <antivir>\n"
               "    enable yes\n"
               "    port " + std::to_string(antivirus.port()) + "\n"
               "  </antivir>\n"
               "</spamengine>\n"
               "<usersettings>\n"
               "  <recipient>\n    address tagged@example.test\n    <mailactions>\n      <mailtype>\n"
               "        category spam\n        addheader X-Spam \"yes\"\n        rewritesubject \"[SPAM] %s\"\n"
               "      </mailtype>\n    </mailactions>\n  </recipient>\n"
               "  <recipient>\n    address refused@example.test\n    <mailactions>\n      <mailtype>\n"
               "        category spam\n        category dangerous.virus\n        reject\n"
               "      </mailtype>\n    </mailactions>\n  </recipient>\n"
               "  <recipient>\n    address diverted@example.test\n    <mailactions>\n      <mailtype>\n"
               "        category dangerous.virus\n        deliverto quarantine@example.test\n"
               "      </mailtype>\n    </mailactions>\n  </recipient>\n"
               "  <recipient>\n    address copied@example.test\n    <mailactions>\n      <mailtype>\n"
               "        category dangerous.virus\n        copymail " + sinkAddress + "\n"
               "      </mailtype>\n    </mailactions>\n  </recipient>\n"
               "</usersettings>\n";
    }

    // The classifier answers every report request with the record, read at
    // each request.
    void answer(const svproto::ReportResponse& response)
    {
        answerDir.write("answer-2", svproto::test::serialized(response));
    }

    // The files the antivirus daemon was asked to scan so far.
    std::size_t scans() const
    {
        std::size_t count = 0;
        for (const std::string& command : antivirus.commands())
            count += command.compare(0, 5, "SCAN ") == 0 ? 1 : 0;
        return count;
    }

    Sink sink;
    antivirus::test::FakeSavapiDaemon antivirus;
    base::test::TempDir answerDir{"sorvane-e2e-verdict"};
    std::optional<svproto::test::FakeSvdbServer> classifier;
    std::uint16_t smtpPort = 0;
    std::optional<Daemon> daemon;
    std::string skipped;
    bool started = false;
};

// A mail with one attachment that the scanner looks at (".doc" is among
// the extensions it scans by default, and no dangerous one by itself).
std::string verdictMailWithAttachment(const std::string& payload)
{
    return std::string("Subject: ") + VERDICT_SUBJECT + "\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/mixed; boundary=\"verdict-part\"\r\n"
           "\r\n"
           "--verdict-part\r\n"
           "Content-Type: text/plain\r\n"
           "\r\n"
           "The figures you asked for are attached.\r\n"
           "--verdict-part\r\n"
           "Content-Type: application/octet-stream\r\n"
           "Content-Disposition: attachment; filename=\"figures.doc\"\r\n"
           "\r\n" +
           payload + "\r\n--verdict-part--\r\n";
}

class VerdictTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { road.emplace(); }
    static void TearDownTestSuite() { road.reset(); }

    void SetUp() override
    {
        if (!road->skipped.empty())
            GTEST_SKIP() << road->skipped;
        ASSERT_TRUE(road->started) << road->daemon->failure();
        road->answer(svproto::ReportResponse());
    }

    // The mails the sink took after the first `before` ones.
    static std::vector<std::string> mailsAfter(std::size_t before)
    {
        std::vector<std::string> mails = road->sink.mails();
        mails.erase(mails.begin(), mails.begin() + static_cast<std::ptrdiff_t>(std::min(before, mails.size())));
        return mails;
    }

    static std::optional<VerdictRoad> road;
};

std::optional<VerdictRoad> VerdictTest::road;

// What one mail to one recipient must come to: the reply's start, and the
// mails the sink gets (each names its envelope recipient and holds every
// text given).
struct VerdictOutcome {
    const char* recipient;
    std::string reply;
    std::vector<std::string> sinkRecipients;
    std::vector<std::string> texts;
};

void expectVerdictOutcome(const VerdictOutcome& row, const std::string& reply,
                          const std::vector<std::string>& mails, const std::string& log)
{
    SCOPED_TRACE(row.recipient);
    EXPECT_EQ(0u, reply.compare(0, row.reply.size(), row.reply)) << reply << "\n" << log;
    ASSERT_EQ(row.sinkRecipients.size(), mails.size()) << log;
    for (std::size_t i = 0; i < mails.size(); ++i) {
        EXPECT_NE(std::string::npos, mails[i].find("X-Sink-To: " + row.sinkRecipients[i] + "\r\n")) << mails[i];
        for (const std::string& text : row.texts)
            EXPECT_NE(std::string::npos, mails[i].find(text)) << text << "\n" << mails[i];
    }
}

// The classifier calls the mail spam: tagged as configured and delivered,
// or refused with the configured text (the id of the verdict in it).
TEST_F(VerdictTest, SpamVerdictTakesTheRecipientsAction)
{
    svproto::ReportResponse spam;
    spam.mailId = 4711;
    spam.simcodeId = 0x1234;
    spam.simcodeState = svproto::CounterState(50, svproto::MAILTYPE_SPAM);
    road->answer(spam);
    const VerdictOutcome rows[] = {
        {"tagged@example.test", "250 ", {"tagged@example.test"},
         {"X-Spam: yes\r\n", std::string("Subject: [SPAM] ") + VERDICT_SUBJECT + "\r\n", "X-tidmark-type: spam\r\n"}},
        {"refused@example.test", VERDICT_REFUSAL, {}, {}},
    };
    for (const VerdictOutcome& row : rows) {
        const std::size_t before = road->sink.mails().size();
        const std::string reply = rawTransaction(road->smtpPort, row.recipient, std::string("Subject: ") +
                                                     VERDICT_SUBJECT + "\r\n\r\nCheap watches, today only.");
        expectVerdictOutcome(row, reply, mailsAfter(before), road->daemon->output());
        if (row.reply == VERDICT_REFUSAL) {
            EXPECT_GT(reply.size(), row.reply.size()) << "no id in " << reply;
        }
    }
}

// The antivirus daemon finds the test virus in the attachment: the
// built-in action delivers it with the virus named in the subject and the
// header; configured ones refuse it, divert it to a quarantine address, or
// copy it through the relay the action names (the sink here too) before
// delivering it.
TEST_F(VerdictTest, VirusVerdictTakesTheRecipientsAction)
{
    const std::string virusSubject = std::string("Subject: [Sorvane warning, virus: ") + VERDICT_VIRUS + "] " +
                                     VERDICT_SUBJECT + "\r\n";
    const std::string virusHeader = std::string("X-tidmark: This mail contains the virus: ") + VERDICT_VIRUS + "\r\n";
    const VerdictOutcome rows[] = {
        {"bob@example.test", "250 ", {"bob@example.test"}, {VERDICT_VIRUS_TYPE, virusSubject, virusHeader}},
        {"refused@example.test", VERDICT_REFUSAL, {}, {}},
        {"diverted@example.test", "250 ", {"quarantine@example.test"}, {VERDICT_VIRUS_TYPE}},
        {"copied@example.test", "250 ", {"copied@example.test", "copied@example.test"}, {VERDICT_VIRUS_TYPE}},
    };
    for (const VerdictOutcome& row : rows) {
        const std::size_t before = road->sink.mails().size();
        const std::size_t scans = road->scans();
        const std::string reply =
            rawTransaction(road->smtpPort, row.recipient, verdictMailWithAttachment(antivirus::test::eicar()));
        expectVerdictOutcome(row, reply, mailsAfter(before), road->daemon->output());
        EXPECT_LT(scans, road->scans()) << row.recipient << ": the scanner was not asked";
    }
}

// The same attachment without the virus is scanned and passes as clean,
// even to the recipient who refuses spam and viruses.
TEST_F(VerdictTest, CleanAttachmentPassesTheVirusScan)
{
    const std::size_t before = road->sink.mails().size();
    const std::size_t scans = road->scans();
    const VerdictOutcome row{"refused@example.test", "250 ", {"refused@example.test"},
                             {std::string("Subject: ") + VERDICT_SUBJECT + "\r\n", "X-tidmark-type: clean\r\n",
                              "Quarterly figures, nothing else."}};
    const std::string reply =
        rawTransaction(road->smtpPort, row.recipient, verdictMailWithAttachment("Quarterly figures, nothing else."));
    expectVerdictOutcome(row, reply, mailsAfter(before), road->daemon->output());
    EXPECT_LT(scans, road->scans()) << "the scanner was not asked";
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
