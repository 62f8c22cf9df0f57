// The real sorvane on the shipped configuration, only its ports replaced,
// with the downstream sink behind it: the README's swaks walk-through,
// end-of-data smuggling, and the daemon's signals while clients talk to it.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace e2e {
namespace {

class GatewayTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!sink.started())
            GTEST_SKIP() << sink.failure();
        ports = freePortsRelayingTo(sink.port());
        daemon.emplace(shippedConfigWith(ports), ports.smtp);
        ASSERT_TRUE(daemon->start()) << daemon->failure();
    }

    std::size_t countIn(const std::vector<std::string>& mails, const std::string& text) const
    {
        std::size_t count = 0;
        for (const std::string& mail : mails)
            count += mail.find(text) != std::string::npos ? 1 : 0;
        return count;
    }

    Sink sink;
    Ports ports;
    std::optional<Daemon> daemon;
};

// The commands of the README, from loopback: a mail to example.test is
// relayed unscanned (loopback is no-filter, and no classification server
// runs), one to any other domain is refused, loopback or not.
TEST_F(GatewayTest, ReadmeWalkThrough)
{
    const test::CommandResult sent = swaks(ports.smtp, {"--from", "alice@sender.test", "--to", "bob@example.test",
                                                        "--header", "Subject: walk-through", "--body", "hello"});
    EXPECT_EQ(0, sent.status) << sent.output;
    ASSERT_TRUE(sink.waitForMails(1, 20.0)) << daemon->output();
    const std::vector<std::string> mails = sink.mails();
    ASSERT_EQ(1u, mails.size());
    EXPECT_NE(std::string::npos, mails[0].find("X-Sink-From: alice@sender.test\r\n")) << mails[0];
    EXPECT_NE(std::string::npos, mails[0].find("X-Sink-To: bob@example.test\r\n")) << mails[0];
    EXPECT_NE(std::string::npos, mails[0].find("Subject: walk-through")) << mails[0];

    const test::CommandResult refused = swaks(ports.smtp, {"--from", "alice@sender.test", "--to", "bob@example.org"});
    EXPECT_NE(0, refused.status);
    EXPECT_NE(std::string::npos, refused.output.find("<** 550")) << refused.output;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(1u, sink.mails().size());
}

// Each known way of ending the data early, followed by a second
// transaction: the data ends only at CR LF . CR LF, so the sink gets one
// mail per variant with the smuggled commands inside its body, and nothing
// from the smuggled sender.
TEST_F(GatewayTest, SmuggledTransactionsStayInsideTheBody)
{
    const std::vector<std::pair<std::string, std::string>> variants = {
        {"bare-lf", "\n.\n"},       {"bare-cr", "\r.\r"},       {"lf-dot-crlf", "\n.\r\n"},
        {"crlf-dot-lf", "\r\n.\n"}, {"crlf-dot-cr", "\r\n.\r"},
    };
    for (const auto& variant : variants) {
        SCOPED_TRACE(variant.first);
        RawClient client(ports.smtp);
        ASSERT_TRUE(client.connected());
        EXPECT_EQ(220, client.code());
        client.send("EHLO client.test\r\n");
        EXPECT_EQ(250, client.code());
        client.send("MAIL FROM:<honest@sender.test>\r\n");
        EXPECT_EQ(250, client.code());
        client.send("RCPT TO:<bob@example.test>\r\n");
        EXPECT_EQ(250, client.code());
        client.send("DATA\r\n");
        EXPECT_EQ(354, client.code());
        client.send("Subject: " + variant.first + "\r\n\r\nfirst body" + variant.second +
                    "MAIL FROM:<smuggler@evil.test>\r\nRCPT TO:<victim@example.test>\r\nDATA\r\n"
                    "Subject: smuggled " +
                    variant.first + "\r\n\r\nsmuggled body\r\n.\r\n");
        EXPECT_EQ(250, client.code());
        client.send("QUIT\r\n");
        EXPECT_EQ(221, client.code());
    }
    ASSERT_TRUE(sink.waitForMails(variants.size(), 30.0)) << daemon->output();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const std::vector<std::string> mails = sink.mails();
    ASSERT_EQ(variants.size(), mails.size());
    EXPECT_EQ(0u, countIn(mails, "X-Sink-From: smuggler@evil.test"));
    EXPECT_EQ(0u, countIn(mails, "X-Sink-To: victim@example.test"));
    for (const auto& variant : variants)
        EXPECT_EQ(1u, countIn(mails, "smuggled " + variant.first)) << variant.first;
}

// A session open when SIGTERM comes either finishes its mail or hears 421;
// the daemon then ends with status 0 and removes its pid file.
TEST_F(GatewayTest, TermLetsOpenSessionsFinishOr421)
{
    RawClient client(ports.smtp);
    ASSERT_TRUE(client.connected());
    EXPECT_EQ(220, client.code());
    // One command at a time: the daemon does not offer PIPELINING and
    // answers a client that runs ahead with 554.
    client.send("EHLO client.test\r\n");
    EXPECT_EQ(250, client.code());
    client.send("MAIL FROM:<a@sender.test>\r\n");
    EXPECT_EQ(250, client.code());
    daemon->signal(SIGTERM);
    client.send("RCPT TO:<b@example.test>\r\n");
    const int rcpt = client.code();
    if (rcpt == 250) {
        client.send("DATA\r\n");
        const int data = client.code();
        if (data == 354) {
            client.send("Subject: during stop\r\n\r\nbody\r\n.\r\n");
            const int end = client.code();
            EXPECT_TRUE(end == 250 || end == 421) << end;
            if (end == 250) {
                EXPECT_TRUE(sink.waitForMails(1, 20.0));
            }
        } else {
            EXPECT_EQ(421, data);
        }
    } else {
        EXPECT_EQ(421, rcpt);
    }
    EXPECT_EQ(0, daemon->finish(30.0)) << daemon->output();
    EXPECT_EQ(0, daemon->pid());
}

// Clients in a loop while SIGHUP replaces the generation again and again:
// none is ever refused, and every mail answered 250 arrives once. The
// first signal may come while the first generation is still starting.
TEST_F(GatewayTest, HangupNeverRefusesAClient)
{
    constexpr int MAILS = 40;
    std::atomic<bool> sending{true};
    std::thread hangups([&] {
        while (sending) {
            daemon->signal(SIGHUP);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    });
    int accepted = 0;
    std::vector<std::string> failures;
    for (int i = 0; i < MAILS; ++i) {
        RawClient client(ports.smtp);
        const std::string marker = "hangup-mail-" + std::to_string(i);
        // Each step with the reply it expects; the first that hears
        // something else names the refusal.
        const std::vector<std::pair<std::string, int>> steps = {
            {"", 220},
            {"HELO client.test\r\n", 250},
            {"MAIL FROM:<a@sender.test>\r\n", 250},
            {"RCPT TO:<b@example.test>\r\n", 250},
            {"DATA\r\n", 354},
            {"Subject: " + marker + "\r\n\r\nbody\r\n.\r\n", 250},
        };
        std::string refusal = client.connected() ? "" : "no connection";
        for (const auto& step : steps) {
            if (!refusal.empty())
                break;
            client.send(step.first);
            const std::string reply = client.reply();
            if (reply.compare(0, 3, std::to_string(step.second)) != 0)
                refusal = "after \"" + step.first.substr(0, step.first.find('\r')) + "\": \"" + reply + "\"";
        }
        if (refusal.empty())
            ++accepted;
        else
            failures.push_back(marker + " " + refusal);
        client.send("QUIT\r\n");
    }
    sending = false;
    hangups.join();
    EXPECT_TRUE(failures.empty()) << failures.size() << " refused, first " << failures.front() << "\n"
                                  << daemon->output();
    ASSERT_TRUE(sink.waitForMails(static_cast<std::size_t>(accepted), 30.0));
    const std::vector<std::string> mails = sink.mails();
    for (int i = 0; i < MAILS; ++i)
        EXPECT_GE(1u, countIn(mails, "Subject: hangup-mail-" + std::to_string(i) + "\r\n")) << i;
    EXPECT_EQ(static_cast<std::size_t>(accepted), mails.size());
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
