// The blacklist check in the module's chain: per recipient, and judged
// under the address a proxy announced with XCLIENT.
#include "ModuleHarness.h"

#include "libnet/Netmask.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::smtpin::test;
namespace svpolicy = tamrix::sorvane::policy;

TEST(BlacklistPeerTest, RefusesPerRecipientUnderTheXclientAddress)
{
    if (!havePeer("/usr/bin/python3"))
        GTEST_SKIP() << "python3 is not installed";
    ModuleHarness::Options options;
    options.localDomains->domains = {"local.example"};
    options.settings.acl.xclient.set(net::Netmask(net::IpAddress::LOCALHOST, 32), true);
    options.blacklist->listed = {{"ip@local.example", svpolicy::BLACKLIST_IP},
                                 {"from@local.example", svpolicy::BLACKLIST_MAILFROM}};
    // This recipient's lookup fails, which must give a temporary 451 and a log line, not a
    // refusal.
    options.blacklist->failing = {"down@local.example"};
    ModuleHarness harness(options);

    const std::vector<std::string> replies =
        smtpDialogue(harness, {"EHLO c.example", "XCLIENT ADDR=192.0.2.7", "EHLO c.example",
                               "MAIL FROM:<a@b.example>", "RCPT TO:<ip@local.example>",
                               "RCPT TO:<from@local.example>", "RCPT TO:<down@local.example>",
                               "RCPT TO:<fine@local.example>"});
    // Nine replies: the greeting plus one per command, so the four RCPT replies sit at indices 5
    // to 8.
    ASSERT_EQ(9u, replies.size()) << ::testing::PrintToString(replies);
    EXPECT_EQ("550 Ip is blacklisted", replies[5]);
    EXPECT_EQ("550 Mailfrom is blacklisted", replies[6]);
    EXPECT_EQ("451", replies[7].substr(0, 3));
    EXPECT_EQ("250", replies[8].substr(0, 3));
    // One lookup per RCPT, four in all, each made under the XCLIENT address.
    EXPECT_EQ((std::vector<std::string>(4, "192.0.2.7")), options.blacklist->clients());
    EXPECT_TRUE(harness.logged().has("Blacklist check via fake-blacklist failed \"blacklist unreachable\""));
}
