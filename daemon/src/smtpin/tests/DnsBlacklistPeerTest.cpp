// The DNS blacklist check on the engine, against rbldnsd and a scripted
// server that stays silent for one zone.
#include "SmtpInHarness.h"

#include "libdns/tests/Rbldnsd.h"
#include "libdns/tests/ScriptedDnsServer.h"
#include "mgmt/SmtpErrorInfo.h"
#include "mgmt/SmtpServiceInRecord.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::smtpin::test;
namespace smtpin = tamrix::sorvane::smtpin;
namespace svmgmt = tamrix::sorvane::mgmt;

namespace {

using Replies = std::vector<std::string>;

// One list with one zone and the weight it adds when the address is listed there.
smtpin::DnsBlacklistSettings::Blacklist blacklist(const std::string& zone, std::uint32_t score)
{
    smtpin::DnsBlacklistSettings::Blacklist b;
    b.config.zones = {zone};
    b.score = score;
    return b;
}

class DnsBlacklistPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (::access("/usr/bin/python3", X_OK) != 0)
            GTEST_SKIP() << "python3 is not installed";
    }

    // The checks ask only 127.0.0.1 at the port.
    void useServer(std::uint16_t port)
    {
        // Each test copies this port into options.dnsPort before it builds the harness.
        dnsPort = port;
    }

    uint64_t dnsblErrors(SmtpInHarness& harness)
    {
        // Counts the errors kept under REASON_DNSBL with an empty verb.
        return harness.mgmt().getServiceIn(harness.address())->error(svmgmt::REASON_DNSBL, "")->count.value().first;
    }

    std::uint16_t dnsPort = 0;
};

} // namespace

TEST_F(DnsBlacklistPeerTest, WeightsAddUpToTheRejectScore)
{
    const dns::test::Rbldnsd rbldnsd({{"one.example", ":127.0.0.2:\n127.0.0.1\n127.0.0.2\n"},
                                      {"two.example", ":127.0.0.2:\n127.0.0.2\n"}});
    if (!rbldnsd.started())
        GTEST_SKIP() << rbldnsd.failure();
    useServer(rbldnsd.port());
    SmtpInHarness::Options options;
    options.settings.dnsbl.blacklists = {blacklist("one.example", 1), blacklist("two.example", 2)};
    options.settings.dnsbl.rejectScore = 3;
    options.dnsPort = dnsPort;
    SmtpInHarness harness(options);

    EXPECT_EQ("220", smtpDialogue(harness, {"QUIT"}, "127.0.0.1").at(0).substr(0, 3));
    EXPECT_EQ((Replies{"550 Access denied", "<closed>"}), smtpDialogue(harness, {"EHLO c.example"}, "127.0.0.2"));
    EXPECT_TRUE(harness.logged().has("]   Dns blacklist rejected 127.0.0.2 with score 3 in zones "
                                     "one.example,two.example"));
    EXPECT_EQ(1u, dnsblErrors(harness));
}

TEST_F(DnsBlacklistPeerTest, ATimedOutListIsLoggedAndSkipped)
{
    // The query for quiet.example gets no answer, so it times out.
    const dns::test::ScriptedDnsServer server(R"([
        {"name": "1.0.0.127.quiet.example", "silent": true},
        {"name": "1.0.0.127.loud.example", "type": "A", "answer": ["1.0.0.127.loud.example. 300 IN A 127.0.0.2"]}
    ])");
    if (!server.started())
        GTEST_SKIP() << server.failure();
    useServer(server.port());
    SmtpInHarness::Options options;
    options.settings.dnsbl.blacklists = {blacklist("quiet.example", 5), blacklist("loud.example", 2)};
    options.settings.dnsbl.rejectScore = 2;
    options.dnsPort = dnsPort;
    SmtpInHarness harness(options);

    // The silent list's weight of 5 is never added; loud.example's 2 alone reaches the reject
    // score of 2.
    EXPECT_EQ((Replies{"550 Access denied", "<closed>"}), smtpDialogue(harness, {"EHLO c.example"}, "127.0.0.1"));
    EXPECT_TRUE(harness.logged().has("]   Dnsbl query failed for 127.0.0.1 error \""));
    EXPECT_TRUE(harness.logged().has("with score 2 in zones loud.example"));
}
