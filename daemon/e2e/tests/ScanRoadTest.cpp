// The scan road end to end: the real sorvane scanning through its engine
// against the fake classification-database server on 127.0.0.1, with the
// downstream sink behind it. The configuration is generated here, without
// a nofilter block, so that loopback clients are scanned.
#include "E2eSupport.h"

#include "libsvproto/ReportResponse.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <mutex>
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
        writeTestKeys(*daemon);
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
               "  enablegtube on\n" +
               spamengineExtra + "</spamengine>\n";
    }

    // The fake answers report requests with the record, read at each request.
    void answer(const svproto::ReportResponse& response)
    {
        answerDir.write("answer-2", svproto::test::serialized(response));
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
    // the first step that failed), 0 when there was none.
    int send(const std::string& recipient, const std::string& body)
    {
        const std::string reply = rawTransaction(smtpPort, recipient, "Subject: scan road\r\n\r\n" + body);
        return std::atoi(reply.substr(0, 3).c_str());
    }

    // One session that sends mails to bob@example.test, one transaction
    // each, while more() says so (at least one); the subjects answered 250,
    // and what the first step that heard something else was told.
    struct Session {
        std::vector<std::string> accepted;
        std::string refusal;
    };
    Session stream(const std::string& name, const std::function<bool(std::size_t sent)>& more)
    {
        Session session;
        RawClient client(smtpPort);
        if (!client.connected()) {
            session.refusal = "no connection";
            return session;
        }
        const auto step = [&](const std::string& command, int expected, double seconds) {
            client.send(command);
            const std::string reply = client.reply(seconds);
            if (reply.compare(0, 3, std::to_string(expected)) == 0)
                return true;
            session.refusal = name + " after \"" + command.substr(0, command.find('\r')) + "\": \"" + reply + "\"";
            return false;
        };
        if (!step("", 220, 20.0) || !step("EHLO client.test\r\n", 250, 20.0))
            return session;
        for (std::size_t sent = 0; sent == 0 || more(sent); ++sent) {
            const std::string subject = name + "-mail-" + std::to_string(sent);
            if (!step("MAIL FROM:<alice@sender.test>\r\n", 250, 20.0) ||
                !step("RCPT TO:<bob@example.test>\r\n", 250, 20.0) || !step("DATA\r\n", 354, 20.0) ||
                !step("Subject: " + subject + "\r\n\r\na mail with enough words in it to be scanned\r\n.\r\n",
                      250, 60.0))
                break;
            session.accepted.push_back(subject);
        }
        client.send("QUIT\r\n");
        return session;
    }

    // Sessions side by side, each on a thread of its own; every mail
    // answered 250 must arrive at the sink exactly once, scanned.
    void streamInParallel(std::size_t sessions, const std::function<bool(std::size_t sent)>& more)
    {
        std::mutex mutex;
        std::vector<std::string> accepted; // guarded by mutex
        std::vector<std::string> refusals; // guarded by mutex
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < sessions; ++i)
            threads.emplace_back([&, i] {
                const Session session = stream("session-" + std::to_string(i), more);
                std::lock_guard<std::mutex> guard(mutex);
                accepted.insert(accepted.end(), session.accepted.begin(), session.accepted.end());
                if (!session.refusal.empty())
                    refusals.push_back(session.refusal);
            });
        for (std::thread& thread : threads)
            thread.join();
        EXPECT_TRUE(refusals.empty()) << refusals.size() << " sessions refused, first " << refusals.front() << "\n"
                                      << daemon->output();
        ASSERT_TRUE(sink.waitForMails(accepted.size(), 60.0)) << daemon->output();
        // A mail delivered twice would come late.
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const std::vector<std::string> mails = sink.mails();
        EXPECT_EQ(accepted.size(), mails.size());
        for (const std::string& subject : accepted) {
            std::size_t copies = 0;
            bool scanned = true;
            for (const std::string& mail : mails)
                if (mail.find("Subject: " + subject + "\r\n") != std::string::npos) {
                    ++copies;
                    scanned = scanned && mail.find("X-tidmark-type: ") != std::string::npos;
                }
            EXPECT_EQ(1u, copies) << subject;
            EXPECT_TRUE(scanned) << subject;
        }
    }

    Sink sink;
    base::test::TempDir answerDir{"sorvane-e2e-answer"};
    std::optional<FakeSvdbServer> fake;
    std::uint16_t smtpPort = 0;
    // Lines a test adds to the spamengine section.
    std::string spamengineExtra;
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

// SIGHUP again and again while a few sessions each send mail after mail:
// a session open across a new generation finishes on the old one,
// scanning through the old engine, and none is refused; every mail
// answered 250 arrives once. The sessions go on until the signals have
// come, however fast or slow the build.
TEST_F(ScanRoadTest, HangupsDuringAStreamOfScannedMailsLoseNone)
{
    constexpr int HANGUPS = 5;
    constexpr std::size_t MAX_MAILS_PER_SESSION = 250;
    std::atomic<int> hangups{0};
    std::atomic<bool> sending{true};
    std::thread signals([&] {
        for (; sending && hangups < HANGUPS; ++hangups) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            daemon->signal(SIGHUP);
        }
    });
    streamInParallel(4, [&](std::size_t sent) { return hangups < HANGUPS && sent < MAX_MAILS_PER_SESSION; });
    sending = false;
    signals.join();
    EXPECT_EQ(HANGUPS, hangups.load()) << "the stream ended before the signals";
    // Signals that come while one is handled may merge into one.
    EXPECT_TRUE(test::PythonPeer::waitUntil(
        [&] {
            const std::string log = daemon->output();
            std::size_t reconfigured = 0;
            for (std::size_t at = 0; (at = log.find("Sorvane received reconfigure request", at)) != std::string::npos;
                 ++at)
                ++reconfigured;
            return reconfigured >= 2;
        },
        20.0))
        << daemon->output();
}

class ScanRoadThreadsTest : public ScanRoadTest {
protected:
    ScanRoadThreadsTest() { spamengineExtra = "  threads 32\n"; }
};

// 32 arbiter workers, each with its adapter on the one engine, scanning
// for sessions that all send at once: every mail delivered, once.
TEST_F(ScanRoadThreadsTest, ThirtyTwoArbiterThreadsScanConcurrentSessions)
{
    streamInParallel(32, [](std::size_t sent) { return sent < 3; });
    EXPECT_LE(96u, reports());
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
