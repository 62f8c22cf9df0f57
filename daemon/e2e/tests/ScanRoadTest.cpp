// The scan road end to end: the real sorvane scanning through its engine
// against the fake classification-database server on 127.0.0.1, with the
// downstream sink behind it. The configuration is generated here, without
// a nofilter block, so that loopback clients are scanned.
#include "E2eSupport.h"

#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace e2e {
namespace {

using svproto::test::FakeSvdbServer;
using svproto::test::TestKeys;

const char* const SCAN_ROAD_GTUBE = "XJS*C4JDBQADN1.NSBN3*2IDNEN*GTUBE-STANDARD-ANTI-UBE-TEST-EMAIL*C.34X";

class ScanRoadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestKeys::instance().ok())
            GTEST_SKIP() << TestKeys::instance().failure();
        if (!sink.started())
            GTEST_SKIP() << sink.failure();
        answer(svproto::ReportResponse());
        fake.emplace(std::vector<std::string>{"--answer", "2=" + answerDir.path("answer-2")});
        if (!fake->started())
            GTEST_SKIP() << fake->failure();
        smtpPort = freeLoopbackPort();
        daemon.emplace(configText(), smtpPort);
        const svproto::SvdbClientConfig keys = TestKeys::instance().clientConfig();
        daemon->dir().write("client.der", keys.clientKey);
        daemon->dir().write("server.der", keys.serverKey);
        ASSERT_TRUE(daemon->start()) << daemon->failure();
    }

    std::string configText() const
    {
        return "<smtpserver>\n"
               "  listenaddress 127.0.0.1:" + std::to_string(smtpPort) + "\n"
               "  <localdomains>\n    example.test\n  </localdomains>\n"
               "  <recipients>\n    domain example.test\n    address postmaster\n  </recipients>\n"
               "</smtpserver>\n"
               "<smtprelay>\n  server 127.0.0.1:" + std::to_string(sink.port()) + "\n</smtprelay>\n"
               "<spamengine>\n"
               "  server 127.0.0.1:" + std::to_string(fake->port()) + "\n"
               "  clientkeyfile \"client.der\"\n"
               "  serverkeyfile \"server.der\"\n"
               "  temprejectonerror yes\n"
               "  enablegtube on\n"
               "</spamengine>\n";
    }

    // The fake answers report requests with the record, read at each request.
    void answer(const svproto::ReportResponse& response)
    {
        std::string bytes;
        io::StringDevice device(bytes, io::OPEN_WRITE);
        io::OutputStream stream(device);
        response.serialize(stream);
        stream.flush();
        answerDir.write("answer-2", bytes);
    }

    // Report requests (type 2) the fake has seen.
    std::size_t reports() const
    {
        std::size_t count = 0;
        for (const std::string& line : fake->lines("REQUEST "))
            count += line.find(" 2 raw=") != std::string::npos ? 1 : 0;
        return count;
    }

    // One transaction; the code of the reply to the end of data (or of
    // the first step that failed).
    int send(const std::string& recipient, const std::string& body)
    {
        RawClient client(smtpPort);
        if (!client.connected())
            return 0;
        const std::vector<std::pair<std::string, int>> steps = {
            {"", 220},
            {"EHLO client.test\r\n", 250},
            {"MAIL FROM:<alice@sender.test>\r\n", 250},
            {"RCPT TO:<" + recipient + ">\r\n", 250},
            {"DATA\r\n", 354},
        };
        for (const auto& step : steps) {
            client.send(step.first);
            const int code = client.code();
            if (code != step.second)
                return code;
        }
        client.send("Subject: scan road\r\n\r\n" + body + "\r\n.\r\n");
        const int code = client.code(60.0);
        client.send("QUIT\r\n");
        return code;
    }

    Sink sink;
    base::test::TempDir answerDir{"sorvane-e2e-answer"};
    std::optional<FakeSvdbServer> fake;
    std::uint16_t smtpPort = 0;
    std::optional<Daemon> daemon;
};

// A client outside nofilter: its mail is scanned through the server, and
// the delivered copy names the type and the similarity-code id the server
// answered (0x1234 shows as 4660 in the id).
TEST_F(ScanRoadTest, ScannedMailCarriesTheServersTypeAndId)
{
    svproto::ReportResponse response;
    response.mailId = 4711;
    response.simcodeId = 0x1234;
    response.simcodeState = svproto::CounterState(50, svproto::MAILTYPE_BULK);
    answer(response);
    EXPECT_EQ(250, send("bob@example.test", "a mail with enough words in it to be scanned")) << daemon->output();
    ASSERT_TRUE(sink.waitForMails(1, 20.0)) << daemon->output();
    const std::string mail = sink.mails().front();
    EXPECT_NE(std::string::npos, mail.find("X-tidmark-type: bulk\r\n")) << mail;
    const std::size_t id = mail.find("X-tidmark-ID: ");
    ASSERT_NE(std::string::npos, id) << mail;
    EXPECT_NE(std::string::npos, mail.substr(id, mail.find("\r\n", id) - id).find("/4660-")) << mail;
    EXPECT_EQ(1u, reports());
}

// GTUBE with enablegtube on is spam whatever the server answers, and takes
// the spam road: with no spam action configured, delivered and tagged.
TEST_F(ScanRoadTest, GtubeTakesTheSpamRoad)
{
    EXPECT_EQ(250, send("bob@example.test", SCAN_ROAD_GTUBE)) << daemon->output();
    ASSERT_TRUE(sink.waitForMails(1, 20.0)) << daemon->output();
    const std::string mail = sink.mails().front();
    EXPECT_NE(std::string::npos, mail.find("X-tidmark-type: spam\r\n")) << mail;
    EXPECT_NE(std::string::npos, daemon->output().find("Action DELIVER to <bob@example.test> as spam"))
        << daemon->output();
}

// The bare postmaster (a known recipient here) is no exception to the
// scan.
TEST_F(ScanRoadTest, PostmasterMailIsScannedAndDelivered)
{
    EXPECT_EQ(250, send("postmaster", "a mail for the postmaster")) << daemon->output();
    ASSERT_TRUE(sink.waitForMails(1, 20.0)) << daemon->output();
    const std::string mail = sink.mails().front();
    EXPECT_NE(std::string::npos, mail.find("X-tidmark-type: ")) << mail;
    EXPECT_EQ(1u, reports());
}

// With the server gone and temprejectonerror on, the sender hears 4xx and
// nothing is delivered unscanned.
TEST_F(ScanRoadTest, ServerGoneTempfailsTheMail)
{
    fake->stop();
    const int code = send("bob@example.test", "a mail nobody can scan");
    EXPECT_EQ(4, code / 100) << code << "\n" << daemon->output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_TRUE(sink.mails().empty());
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
