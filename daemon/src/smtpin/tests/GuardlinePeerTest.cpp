// The guardline admission check in the module's chain against
// libguardline's fake admission server.
#include "LineClient.h"
#include "ModuleHarness.h"

#include "libbase/UniquePtr.h"
#include "libdns/tests/LocalPorts.h"
#include "libguardline/tests/FakeGuardlineServer.h"
#include "libnet/HostPort.h"
#include "smtpin/SmtpInModule.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstdint>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::smtpin::test;
using tamrix::guardline::test::FakeGuardlineServer;

namespace {

using Replies = std::vector<std::string>;

class GuardlinePeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!havePeer("/usr/bin/python3"))
            GTEST_SKIP() << "python3 is not installed";
        options.settings.guardlineEnabled = true;
        options.settings.guardline.connectTimeout = 5.0;
        // Short timeouts make a missing server fail the test quickly.
        options.settings.guardline.dataTimeout = 5.0;
        options.localDomains->domains = {"local.example"};
    }

    void useServer(std::uint16_t port)
    {
        options.settings.guardline.servers[1].push_back(net::HostPort("127.0.0.1", port));
    }

    ModuleHarness::Options options;
};

} // namespace

TEST_F(GuardlinePeerTest, VerdictsAtConnect)
{
    FakeGuardlineServer server;
    REQUIRE_STARTED(server);
    useServer(server.port());
    ModuleHarness harness(options);
    struct Case {
        int code;
        Replies replies;
    };
    // Each verdict refuses at connect and closes. Only code 10 carries the server's text; code 1
    // gives a 451 whose text is not fixed, so only its code is compared.
    for (const Case& c : std::vector<Case>{
             {10, {"450 Traffic is being throttled (slow down)", "<closed>"}},
             {40, {"550 Ip or mailfrom is blacklisted", "<closed>"}},
             {20, {"550 Recipient does not exist", "<closed>"}},
             {30, {"421 High load operation, come back later", "<closed>"}},
             {31, {"450 Greylisted, come back later", "<closed>"}},
             {1, {"451", "<closed>"}},
         }) {
        // The scripted answer to connect requests, type 20, carries the verdict under test.
        server.setScript(R"({"answers": {"20": {"sessionId": 5, "code": )" + std::to_string(c.code) +
                         R"(, "text": "slow down"}}})");
        Replies replies = smtpDialogue(harness, {"EHLO c.example"});
        if (c.code == 1 && !replies.empty())
            replies[0] = replies[0].substr(0, 3);
        EXPECT_EQ(c.replies, replies) << c.code;
    }
    // Code 50 lets the session go through to a delivered mail.
    server.setScript(R"({"answers": {"20": {"sessionId": 5, "code": 50}}})");
    const Replies passed = smtpDialogue(harness, {"EHLO c.example", "MAIL FROM:<a@b.example>",
                                                  "RCPT TO:<x@local.example>", "DATA hello", "QUIT"});
    // Six replies: the greeting and five commands; index 4 is the reply to the end of the data.
    ASSERT_EQ(6u, passed.size()) << ::testing::PrintToString(passed);
    EXPECT_EQ("220", passed[0].substr(0, 3));
    EXPECT_EQ("250", passed[4].substr(0, 3));
    EXPECT_TRUE(server.waitFor("request", 1));
    EXPECT_FALSE(guardline::test::requestsOf(server, 50).empty());
}

TEST_F(GuardlinePeerTest, NoServerRefusesAndCloses)
{
    // No server listens at this port, and the shorter connect timeout keeps the wait short.
    useServer(guardline::test::closedPort());
    options.settings.guardline.connectTimeout = 1.0;
    ModuleHarness harness(options);
    const Replies replies = smtpDialogue(harness, {"EHLO c.example"});
    ASSERT_EQ(2u, replies.size()) << ::testing::PrintToString(replies);
    EXPECT_EQ("451", replies[0].substr(0, 3));
    EXPECT_EQ("<closed>", replies[1]);
    EXPECT_TRUE(harness.logged().has("Guardline failed at connect with argument 127.0.0.1 error \""));
}

// The load is taken against the limit in force: the configured one, or
// without one the limit derived from the open-file limit.
TEST_F(GuardlinePeerTest, LoadOfTheListeningAddress)
{
    FakeGuardlineServer server(R"({"answers": {"20": {"sessionId": 5}}})");
    REQUIRE_STARTED(server);
    useServer(server.port());
    rlimit original;
    ASSERT_EQ(0, ::getrlimit(RLIMIT_NOFILE, &original));
    constexpr rlim_t OPEN_FILES = 256;
    if (original.rlim_cur < OPEN_FILES)
        GTEST_SKIP() << "fewer than " << OPEN_FILES << " descriptors";
    // With 256 open files the derived limit is 96.
    ASSERT_EQ(96u, smtpin::SmtpInModule::derivedConnectionLimit(OPEN_FILES));
    const struct {
        std::uint32_t configured;
        const char* load;
    } rows[] = {{8, "\"load\":37"}, {0, "\"load\":3"}};
    for (const auto& row : rows) {
        options.settings.server.maxConnections = row.configured;
        base::UniquePtr<ModuleHarness> harness;
        {
            // Only while the module is built, which is when it takes its
            // limit; the test's own descriptors are not limited.
            struct Lowered {
                // Lowers only the soft limit and puts the original back when the block ends.
                explicit Lowered(const rlimit& original) : original(original)
                {
                    rlimit low = original;
                    low.rlim_cur = OPEN_FILES;
                    ::setrlimit(RLIMIT_NOFILE, &low);
                }
                ~Lowered() { ::setrlimit(RLIMIT_NOFILE, &original); }
                const rlimit original;
            } lowered(original);
            harness = base::UniquePtr<ModuleHarness>(new ModuleHarness(options));
        }
        // The server lives on across rows, so only the new connect requests are counted.
        const std::size_t before = guardline::test::requestsOf(server, 20).size();
        LineClient one(harness->address());
        LineClient two(harness->address());
        // Two connections held open, plus the one the dialogue makes, give three sessions.
        ASSERT_TRUE(one.greeted() && two.greeted());
        EXPECT_EQ("220", smtpDialogue(*harness, {"QUIT"}).at(0).substr(0, 3));
        const std::vector<std::string> connects = guardline::test::requestsOf(server, 20);
        ASSERT_EQ(before + 3, connects.size());
        // The last connect request is made with three sessions open, so it carries the load for
        // three.
        EXPECT_NE(std::string::npos, connects.back().find(row.load)) << row.configured << ": " << connects.back();
    }
}
