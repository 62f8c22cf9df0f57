// Frozen mail end to end: the real sorvane scanning against the fake
// classification-database server, whose scripted answer gets the mail
// frozen (a suspect verdict, or spam with freezing as its action); the
// sender hears 250 while the mail rests in the fridge, and the thaw
// re-scans it and delivers it to the sink, once. Freezing times are short
// but whole seconds, as the section takes them.
#include "E2eSupport.h"

#include "libsvproto/NocRequest.h"
#include "libsvproto/ReportRequest.h"
#include "libsvproto/ReportResponse.h"
#include "libsvproto/tests/FakeSvdbServer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace e2e {
namespace {

using svproto::test::FakeSvdbServer;
using svproto::test::TestKeys;

// The frozen mail is due after FREEZE_CHECK_SECONDS and no longer
// freezable once older than FREEZE_MAX_SECONDS, so the first thaw delivers
// it; the scan of a fresh mail has FREEZE_MAX_SECONDS to decide on
// freezing, a slow (sanitizer) build included.
constexpr int FREEZE_CHECK_SECONDS = 6;
constexpr int FREEZE_MAX_SECONDS = 4;
// Covers the freeze time, a scan and the delivery on a busy machine.
constexpr double FREEZE_THAW_WAIT_SECONDS = 30.0;

const char* const FREEZE_BODY = "a mail that waits in the fridge for its verdict";

class FreezeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!TestKeys::instance().ok())
            GTEST_SKIP() << TestKeys::instance().failure();
        if (!sink.started())
            GTEST_SKIP() << sink.failure();
        // A sender verdict makes the mail suspect with the classification
        // code 21, which freezes it.
        svproto::ReportResponse response;
        response.senderId = 21;
        answer(response);
        fake.emplace(std::vector<std::string>{"--answer", "2=" + answerDir.path("answer-2")});
        if (!fake->started())
            GTEST_SKIP() << fake->failure();
    }

    // The fake answers report requests with the record, read at each request.
    void answer(const svproto::ReportResponse& response)
    {
        answerDir.write("answer-2", svproto::test::serialized(response));
    }

    void start(const std::vector<std::string>& arguments, const std::string& usersettings = std::string())
    {
        smtpPort = freeLoopbackPort();
        daemon.emplace(configText() + usersettings, smtpPort, arguments);
        writeTestKeys(*daemon);
        ASSERT_TRUE(daemon->start()) << daemon->failure();
    }

    std::string configText() const
    {
        const std::string listen = "  listenaddress 127.0.0.1:" + std::to_string(smtpPort) + "\n";
        const std::string relay = "  server 127.0.0.1:" + std::to_string(sink.port()) + "\n";
        const std::string svdb = "  server 127.0.0.1:" + std::to_string(fake->port()) + "\n";
        return "<smtpserver>\n" + listen +
               "  <localdomains>\n    example.test\n  </localdomains>\n"
               "  <recipients>\n    domain example.test\n  </recipients>\n"
               "</smtpserver>\n"
               "<smtprelay>\n" + relay + "</smtprelay>\n"
               "<spamengine>\n" + svdb +
               "  clientkeyfile \"client.der\"\n  serverkeyfile \"server.der\"\n  temprejectonerror yes\n"
               "</spamengine>\n"
               "<freezing>\n  enable yes\n"
               "  fridgedirectory \"" + fridgeDir.path() + "\"\n"
               "  checkinterval " + std::to_string(FREEZE_CHECK_SECONDS) + "\n"
               "  maxfreezingtime " + std::to_string(FREEZE_MAX_SECONDS) + " " + std::to_string(FREEZE_MAX_SECONDS) +
               "\n</freezing>\n";
    }

    // The mail to bob; true when the end of data was answered 250.
    bool sendFrozen()
    {
        const test::CommandResult sent =
            swaks(smtpPort, {"--from", "alice@sender.test", "--to", "bob@example.test", "--helo", "client.test",
                             "--header", "Subject: frozen", "--body", FREEZE_BODY});
        EXPECT_EQ(0, sent.status) << sent.output << daemon->output();
        return sent.output.find(" -> .\n<-  250 ") != std::string::npos;
    }

    bool fridgeEmpty() const { return directoryEntries(fridgeDir.path()).empty(); }

    std::vector<svproto::ReportRequest> reports() const { return fake->decoded<svproto::ReportRequest>(2); }

    // The noc requests with the display flag, in the order sent.
    std::vector<svproto::NocRequest> nocs(svproto::NocDisplayFlag flag) const
    {
        std::vector<svproto::NocRequest> chosen;
        for (const svproto::NocRequest& noc : fake->decoded<svproto::NocRequest>(6))
            if (noc.displayFlags.isSet(flag))
                chosen.push_back(noc);
        return chosen;
    }

    // Waits until the thawed mail is delivered and the fridge is empty.
    void expectThawedOnce(const std::string& type)
    {
        ASSERT_TRUE(test::PythonPeer::waitUntil([&] { return !sink.mails().empty() && fridgeEmpty(); },
                                                FREEZE_THAW_WAIT_SECONDS))
            << daemon->output();
        const std::vector<std::string> mails = sink.mails();
        ASSERT_EQ(1u, mails.size()) << daemon->output();
        EXPECT_NE(std::string::npos, mails[0].find(FREEZE_BODY)) << mails[0];
        EXPECT_NE(std::string::npos, mails[0].find("X-tidmark-type: " + type + "\r\n")) << mails[0];
        EXPECT_NE(std::string::npos, daemon->output().find("Re-scanned from <alice@sender.test>"))
            << daemon->output();
    }

    Sink sink;
    base::test::TempDir answerDir{"sorvane-e2e-answer"};
    base::test::TempDir fridgeDir{"sorvane-e2e-fridge"};
    std::optional<FakeSvdbServer> fake;
    std::uint16_t smtpPort = 0;
    std::optional<Daemon> daemon;
};

// The sender's 250 comes while the mail is in the fridge and not yet at
// the sink; the thaw re-scans it and delivers it once, and the fridge ends
// empty.
TEST_F(FreezeTest, FrozenMailIsThawedAndDeliveredOnce)
{
    ASSERT_NO_FATAL_FAILURE(start({}));
    ASSERT_TRUE(sendFrozen());
    EXPECT_TRUE(sink.mails().empty()) << daemon->output();
    EXPECT_FALSE(fridgeEmpty());
    expectThawedOnce("clean");
    EXPECT_EQ(2u, reports().size());
}

// A spam verdict with freezing as its configured action: the mail rests
// in the fridge while the database calls it spam, and is delivered once
// the re-scan finds it clean.
TEST_F(FreezeTest, SpamFrozenByPolicyIsDeliveredOnceTheVerdictChanges)
{
    svproto::ReportResponse spam;
    spam.mailId = 4711;
    spam.mailState = svproto::CounterState(50, svproto::MAILTYPE_SPAM);
    answer(spam);
    ASSERT_NO_FATAL_FAILURE(start({}, "<usersettings>\n  <mailactions>\n    <mailtype>\n      category spam\n"
                                      "      freeze\n    </mailtype>\n  </mailactions>\n</usersettings>\n"));
    ASSERT_TRUE(sendFrozen());
    EXPECT_TRUE(sink.mails().empty()) << daemon->output();
    EXPECT_FALSE(fridgeEmpty());
    EXPECT_NE(std::string::npos, daemon->output().find("Action FREEZE UNKNOWN [] to <bob@example.test> as spam"))
        << daemon->output();
    answer(svproto::ReportResponse());
    expectThawedOnce("clean");
}

// With an id prefix holding "/", the fridge names the mail after the scan
// id without the prefix, the thaw re-scans it under prefix and freeze id,
// and the end of its freezing is withdrawn at the server under that id.
// Nothing is announced: no recipient has the noc feature (the
// configuration has no word for it).
TEST_F(FreezeTest, IdPrefixFreezeIdThawAndNocRemove)
{
    ASSERT_NO_FATAL_FAILURE(start({"--id-prefix", "gw/1"}));
    ASSERT_TRUE(sendFrozen());
    const std::vector<svproto::ReportRequest> first = reports();
    ASSERT_EQ(1u, first.size());
    const std::string prefix = "gw/1/";
    ASSERT_EQ(prefix, first[0].requestId.substr(0, prefix.size())) << first[0].requestId;
    const std::string freezeId = first[0].requestId.substr(prefix.size());
    const std::vector<std::string> files = directoryEntries(fridgeDir.path());
    ASSERT_FALSE(files.empty());
    for (const std::string& file : files)
        EXPECT_EQ(freezeId, file.substr(0, file.rfind('-'))) << file;

    expectThawedOnce("clean");
    const std::vector<svproto::ReportRequest> all = reports();
    ASSERT_EQ(2u, all.size());
    EXPECT_EQ(first[0].requestId, all[1].requestId);
    const std::vector<svproto::NocRequest> removed = nocs(svproto::NOC_DISPLAY_WITHDRAWN);
    ASSERT_EQ(1u, removed.size());
    EXPECT_EQ(first[0].requestId, removed[0].requestId);
    EXPECT_TRUE(nocs(svproto::NOC_DISPLAY_FROZEN).empty());
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
