// No mail is lost when the daemon is killed: 2,000 mails over 20
// concurrent sessions while the test SIGKILLs the daemon at random moments
// (a bounded number of rounds) and starts it again. Every mail answered
// 250 is at the sink afterwards; a mail arrives twice only when one of its
// attempts got no answer after its data had been sent in full (the relay
// may have taken it before the daemon died, and the sender's retry makes
// the duplicate unavoidable); every start succeeds.
#include "E2eSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace e2e {
namespace {

constexpr int KILL_SESSIONS = 20;
constexpr int KILL_MAILS_PER_SESSION = 100;
constexpr int KILL_ROUNDS = 5;
// Attempts of one mail before the sender gives up on it.
constexpr int KILL_MAX_ATTEMPTS = 30;
// Mails one connection carries before the sender opens a new one.
constexpr int KILL_MAILS_PER_CONNECTION = 10;

struct MailOutcome {
    bool accepted = false;
    // Attempts that sent their data in full and heard nothing.
    int unanswered = 0;
    int attempts = 0;
};

enum AttemptResult { ATTEMPT_ACCEPTED, ATTEMPT_REFUSED, ATTEMPT_UNANSWERED, ATTEMPT_BROKEN };

// One mail on an open connection, from MAIL to the end of its data.
AttemptResult sendOneMail(RawClient& client, const std::string& marker)
{
    client.send("MAIL FROM:<load@sender.test>\r\n");
    if (client.code() != 250)
        return ATTEMPT_BROKEN;
    client.send("RCPT TO:<bob@example.test>\r\n");
    if (client.code() != 250)
        return ATTEMPT_BROKEN;
    client.send("DATA\r\n");
    if (client.code() != 354)
        return ATTEMPT_BROKEN;
    client.send("Subject: " + marker + "\r\nMessage-ID: <" + marker + "@sender.test>\r\n\r\n" + marker +
                "\r\n.\r\n");
    const int code = client.code();
    return code == 250 ? ATTEMPT_ACCEPTED : code == 0 ? ATTEMPT_UNANSWERED : ATTEMPT_REFUSED;
}

TEST(KillTest, NoMailLostUnderSigkill)
{
    Sink sink;
    if (!sink.started())
        GTEST_SKIP() << sink.failure();
    const Ports ports = freePortsRelayingTo(sink.port());
    Daemon daemon(shippedConfigWith(ports), ports.smtp);
    ASSERT_TRUE(daemon.start()) << daemon.failure();

    std::mutex mutex;
    std::map<std::string, MailOutcome> outcomes; // guarded by mutex

    std::vector<std::thread> senders;
    for (int session = 0; session < KILL_SESSIONS; ++session) {
        senders.emplace_back([&, session] {
            std::optional<RawClient> client;
            int carried = 0;
            for (int i = 0; i < KILL_MAILS_PER_SESSION; ++i) {
                const std::string marker = "kill-" + std::to_string(session) + "-" + std::to_string(i);
                MailOutcome outcome;
                while (!outcome.accepted && outcome.attempts < KILL_MAX_ATTEMPTS) {
                    ++outcome.attempts;
                    if (!client || carried >= KILL_MAILS_PER_CONNECTION) {
                        client.emplace(ports.smtp);
                        carried = 0;
                        if (!client->connected() || client->code() != 220 ||
                            (client->send("HELO load.test\r\n"), client->code() != 250)) {
                            client.reset();
                            std::this_thread::sleep_for(std::chrono::milliseconds(200));
                            continue;
                        }
                    }
                    ++carried;
                    const AttemptResult result = sendOneMail(*client, marker);
                    outcome.accepted = result == ATTEMPT_ACCEPTED;
                    outcome.unanswered += result == ATTEMPT_UNANSWERED ? 1 : 0;
                    if (result == ATTEMPT_UNANSWERED || result == ATTEMPT_BROKEN) {
                        client.reset();
                    } else if (result == ATTEMPT_REFUSED) {
                        client->send("RSET\r\n");
                        if (client->code() != 250)
                            client.reset();
                    }
                }
                const std::lock_guard<std::mutex> lock(mutex);
                outcomes[marker] = outcome;
            }
        });
    }

    std::mt19937 random(20240611);
    std::uniform_int_distribution<int> pause(200, 1500);
    std::vector<std::string> failedStarts;
    for (int round = 0; round < KILL_ROUNDS; ++round) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        daemon.killHard();
        if (!daemon.start())
            failedStarts.push_back(daemon.failure());
    }
    for (std::thread& sender : senders)
        sender.join();
    EXPECT_TRUE(failedStarts.empty()) << failedStarts.size() << " starts failed; first: " << failedStarts.front();

    std::size_t accepted = 0;
    for (const auto& entry : outcomes)
        accepted += entry.second.accepted ? 1 : 0;
    ASSERT_TRUE(sink.waitForMails(accepted, 60.0)) << "only " << sink.mails().size() << " of " << accepted;
    std::this_thread::sleep_for(std::chrono::seconds(1));

    std::map<std::string, int> arrived;
    for (const std::string& mail : sink.mails()) {
        const std::size_t at = mail.find("Subject: kill-");
        if (at == std::string::npos)
            continue;
        const std::size_t end = mail.find("\r\n", at);
        ++arrived[mail.substr(at + 9, end - at - 9)];
    }
    std::size_t lost = 0;
    std::size_t unexplained = 0;
    for (const auto& entry : outcomes) {
        const int count = arrived.count(entry.first) != 0 ? arrived[entry.first] : 0;
        if (entry.second.accepted && count == 0)
            ++lost;
        // Only an accepted attempt or one that heard nothing may have
        // reached the sink; a refused one must not have.
        if (count > entry.second.unanswered + (entry.second.accepted ? 1 : 0))
            ++unexplained;
    }
    EXPECT_EQ(static_cast<std::size_t>(KILL_SESSIONS * KILL_MAILS_PER_SESSION), outcomes.size());
    EXPECT_EQ(0u, lost) << "mails answered 250 missing at the sink";
    EXPECT_EQ(0u, unexplained) << "mails that arrived more often than their answers explain";
    EXPECT_GT(accepted, static_cast<std::size_t>(KILL_SESSIONS * KILL_MAILS_PER_SESSION * 9 / 10));
}

} // namespace
} // namespace e2e
} // namespace sorvane
} // namespace tamrix
