// The SPF check in the module's chain, against a scripted name server
// (python3-dnslib) that publishes the senders' records.
#include "ModuleHarness.h"

#include "libdns/tests/ScriptedDnsServer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::smtpin::test;

namespace {

using Replies = std::vector<std::string>;

// Every entry answers one name and type, and the final "*" entry answers every other name with
// NXDOMAIN, so none.example has no record at all. quiet.example is marked silent and is expected
// to abort the check with 451. twice.example publishes two SPF records at once. The exp= text of
// fail.example lives in its own TXT record.
const char* const SPF_RECORDS = R"([
    {"name": "fail.example", "type": "TXT",
     "answer": ["fail.example. 300 IN TXT \"v=spf1 -all exp=why.fail.example\""]},
    {"name": "why.fail.example", "type": "TXT", "answer": ["why.fail.example. 300 IN TXT \"100%% sure: %{d}\""]},
    {"name": "bare.example", "type": "TXT", "answer": ["bare.example. 300 IN TXT \"v=spf1 -all\""]},
    {"name": "soft.example", "type": "TXT", "answer": ["soft.example. 300 IN TXT \"v=spf1 ~all\""]},
    {"name": "quiet.example", "type": "*", "silent": true},
    {"name": "twice.example", "type": "TXT",
     "answer": ["twice.example. 300 IN TXT \"v=spf1 +all\"", "twice.example. 300 IN TXT \"v=spf1 -all\""]},
    {"name": "*", "type": "*", "rcode": "NXDOMAIN"}
])";

class SpfPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipped rather than failed, because the scripted name server needs python3.
        if (!havePeer("/usr/bin/python3"))
            GTEST_SKIP() << "python3 is not installed";
        server.reset(new dns::test::ScriptedDnsServer(SPF_RECORDS));
        // When the server cannot start, its failure text becomes the reason for skipping.
        if (!server->started())
            GTEST_SKIP() << server->failure();
        // Points the harness's lookups at the scripted server instead of the system resolver.
        options.dnsPort = server->port();
        options.settings.spf.enable = true;
        options.localDomains->domains = {"local.example"};
    }

    base::UniquePtr<dns::test::ScriptedDnsServer> server;
    ModuleHarness::Options options;
};

} // namespace

TEST_F(SpfPeerTest, VerdictsOfTheSendersRecords)
{
    ModuleHarness harness(options);
    struct Case {
        std::string sender;
        std::string reply;
    };
    // Each case runs a new dialogue on the same harness: replies[0] is the greeting, [1] answers
    // EHLO and [2] answers MAIL FROM, so there are three replies.
    for (const Case& c : std::vector<Case>{
             // The explanation as published: "%%" is one "%", and it stays one.
             {"a@fail.example", "550 The domain 'fail.example' explains: 100% sure: fail.example"},
             {"a@soft.example", "250 "},
             {"a@quiet.example", "451 SPF check aborted: local error in processing"},
             {"a@twice.example", "550 SPF records could not be interpreted"},
             {"a@none.example", "250 "},
         }) {
        const Replies replies = smtpDialogue(harness, {"EHLO client.example", "MAIL FROM:<" + c.sender + ">"});
        ASSERT_EQ(3u, replies.size()) << c.sender;
        // Only the expected prefix is compared, so "250 " accepts any text after the code.
        EXPECT_EQ(c.reply, replies[2].substr(0, c.reply.size())) << c.sender << ": " << replies[2];
    }
    // soft.example's ~all gives SOFTFAIL, yet the sender is accepted and the log says it passed.
    EXPECT_TRUE(harness.logged().has("SPF mailfrom passed for <a@soft.example> with SOFTFAIL"));
    EXPECT_TRUE(harness.logged().has("SPF mailfrom denied for <a@fail.example>"));
}

TEST_F(SpfPeerTest, InvalidRecordsIgnoredWhenAsked)
{
    // With this setting twice.example's conflicting pair no longer yields 550, and MAIL FROM gets
    // 250.
    options.settings.spf.ignoreInvalidRecords = true;
    ModuleHarness harness(options);
    EXPECT_EQ("250", smtpDialogue(harness, {"EHLO c.example", "MAIL FROM:<a@twice.example>"}).at(2).substr(0, 3));
    EXPECT_TRUE(harness.logged().has("SPF mailfrom ignores invalid record for <a@twice.example>"));
}

TEST_F(SpfPeerTest, NullSenderIsPostmasterAtTheHeloName)
{
    ModuleHarness harness(options);
    // An empty reverse path is checked as postmaster at the HELO name, so bare.example's -all
    // denies it with 550.
    EXPECT_EQ((Replies{"220", "250", "550"}),
              [&] {
                  Replies codes;
                  for (const std::string& r : smtpDialogue(harness, {"HELO bare.example", "MAIL FROM:<>"}))
                      codes.push_back(r.substr(0, 3));
                  return codes;
              }());
    EXPECT_TRUE(harness.logged().has("SPF mailfrom denied for <postmaster@bare.example>"));
}

TEST_F(SpfPeerTest, HeloCheckAndItsAddressLiteral)
{
    options.settings.spf.heloCheck = true;
    ModuleHarness harness(options);
    // With heloCheck on, the greeting name itself is checked, and bare.example's -all refuses the
    // EHLO.
    EXPECT_EQ("550", smtpDialogue(harness, {"EHLO bare.example"}).at(1).substr(0, 3));
    // An address literal greeting goes on to MAIL FROM, which soft.example's ~all still lets
    // through.
    EXPECT_EQ("250", smtpDialogue(harness, {"EHLO [127.0.0.1]", "MAIL FROM:<a@soft.example>"}).at(2).substr(0, 3));
}
