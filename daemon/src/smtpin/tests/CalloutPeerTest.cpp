// The address call-out in the module's chain against libsmtp's aiosmtpd
// peer, told per recipient what to answer.
#include "ModuleHarness.h"

#include "libdns/tests/LocalPorts.h"
#include "libnet/Netmask.h"
#include "libsmtp/tests/ClientPeers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::smtpin::test;
namespace clienttest = tamrix::smtp::clienttest;

namespace {

using Replies = std::vector<std::string>;

class CalloutPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!clienttest::haveAiosmtpd())
            GTEST_SKIP() << "aiosmtpd is not installed";
        options.localDomains->domains = {"local.example"};
        // Turns on the address checks that the relay answers, for the sender at MAIL and for each
        // recipient.
        options.settings.validateAddresses = true;
        // DSN is offered so that RCPT may carry NOTIFY and ORCPT.
        options.settings.protocol.extensions.set(smtp::EXTENSION_DSN);
        options.settings.acl.xclient.set(net::Netmask(net::IpAddress::LOCALHOST, 32), true);
        // Both forwarding commands are allowed from localhost, so the tests may send XCLIENT and
        // XFORWARD.
        options.settings.acl.xforward.set(net::Netmask(net::IpAddress::LOCALHOST, 32), true);
    }

    ModuleHarness::Options options;
};

// Whether the relay got a command of the verb that holds every text.
bool hasCommand(const clienttest::AioServer& relay, const std::string& verb, const std::vector<std::string>& texts)
{
    // A command matches when it starts with the verb, compared case-sensitively, and holds each
    // text as a substring; an empty text list matches any command of that verb.
    for (const std::string& command : relay.commands()) {
        bool all = command.compare(0, verb.size(), verb) == 0;
        for (const std::string& text : texts)
            all = all && command.find(text) != std::string::npos;
        if (all)
            return true;
    }
    return false;
}

} // namespace

TEST_F(CalloutPeerTest, TheRelaysRefusalReachesTheClient)
{
    // The script maps each recipient to the reply the peer gives; unlisted recipients are
    // accepted.
    clienttest::AioServer relay(R"({"rcpt": {"perm@local.example": "550 5.1.1 No such user here",
                                             "temp@local.example": "450 4.2.0 Mailbox busy",
                                             "gone@local.example": "421 4.3.2 Closing down"}})");
    ASSERT_TRUE(relay.running());
    options.relay = relay.address();
    ModuleHarness harness(options);

    const Replies replies = smtpDialogue(
        harness, {"EHLO c.example", "MAIL FROM:<a@b.example>", "RCPT TO:<perm@local.example>",
                  "RCPT TO:<temp@local.example>", "RCPT TO:<gone@local.example>", "RCPT TO:<ok@local.example>"});
    // Seven replies: the greeting, EHLO, MAIL and four RCPTs.
    ASSERT_EQ(7u, replies.size()) << ::testing::PrintToString(replies);
    EXPECT_EQ("250", replies[2].substr(0, 3));
    EXPECT_EQ("550 5.1.1 No such user here", replies[3]);
    EXPECT_EQ("450 4.2.0 Mailbox busy", replies[4]);
    // The relay's 421 becomes 450 for the client: the recipient fails temporarily, and the session
    // goes on, as the next 250 shows.
    EXPECT_EQ("450 4.3.2 Closing down", replies[5]);
    EXPECT_EQ("250", replies[6].substr(0, 3));
    // The refused recipient really was asked of the relay, so the 550 is the relay's own answer.
    EXPECT_TRUE(hasCommand(relay, "RCPT", {"<perm@local.example>"}));
}

TEST_F(CalloutPeerTest, ClientDataAndDsnReachTheRelay)
{
    // The peer advertises XCLIENT, XFORWARD and DSN, so the module passes the client's data on to
    // it.
    clienttest::AioServer relay(R"({"add": ["XCLIENT NAME ADDR PROTO HELO", "XFORWARD NAME ADDR PROTO HELO",
                                            "DSN"]})");
    ASSERT_TRUE(relay.running());
    options.relay = relay.address();
    ModuleHarness harness(options);

    const Replies replies = smtpDialogue(
        harness, {"EHLO c.example", "XCLIENT ADDR=192.0.2.7 NAME=seven.example", "EHLO c.example",
                  "XFORWARD ADDR=192.0.2.8", "MAIL FROM:<a@b.example>",
                  "RCPT TO:<x@local.example> NOTIFY=SUCCESS,FAILURE ORCPT=rfc822;orig@local.example"});
    // Seven replies: the greeting, EHLO, XCLIENT, EHLO, XFORWARD, MAIL and RCPT.
    ASSERT_EQ(7u, replies.size()) << ::testing::PrintToString(replies);
    // aiosmtpd takes no DSN parameters: its refusal is the relay's own.
    EXPECT_EQ("5", replies[6].substr(0, 1));
    const std::string commands = ::testing::PrintToString(relay.commands());
    EXPECT_TRUE(hasCommand(relay, "XCLIENT", {"ADDR=192.0.2.7", "NAME=seven.example"})) << commands;
    EXPECT_TRUE(hasCommand(relay, "XFORWARD", {"ADDR=192.0.2.8"})) << commands;
    // The recipient's own DSN values, which the envelope gets only after
    // the checks accepted it. (aiosmtpd refuses MAIL's RET and ENVID at
    // once, so the sender's cannot be shown here.)
    EXPECT_TRUE(hasCommand(relay, "RCPT", {"<x@local.example>", "NOTIFY=SUCCESS,FAILURE",
                                           "ORCPT=rfc822;orig@local.example"}))
        << commands;
}

TEST_F(CalloutPeerTest, AnUnreachableRelayIsATemporaryError)
{
    // A free port with nothing listening, so connecting to the relay fails.
    options.relay = net::SocketAddress(net::IpAddress::LOCALHOST, dns::test::freePort());
    ModuleHarness harness(options);
    // Index 2 is MAIL's reply: the sender's check is the first to need the relay.
    EXPECT_EQ("451", smtpDialogue(harness, {"EHLO c.example", "MAIL FROM:<a@b.example>"}).at(2).substr(0, 3));
    EXPECT_TRUE(harness.logged().has("Address validation failed for mailfrom <a@b.example> error \""));
}

TEST_F(CalloutPeerTest, OneSessionHoldsOneRelayConnectionAtATime)
{
    clienttest::AioServer relay;
    ASSERT_TRUE(relay.running());
    options.relay = relay.address();
    options.settings.protocol.maxRecipients = 100;
    // Both limits are raised so that 100 recipients fit in one transaction and the relay
    // connection is not replaced between call-outs.
    options.settings.relay.pool.maxMailsPerConnection = 1000;
    ModuleHarness harness(options);
    std::vector<std::string> commands = {"EHLO c.example", "MAIL FROM:<a@b.example>"};
    for (int i = 0; i < 100; ++i)
        commands.push_back("RCPT TO:<r" + std::to_string(i) + "@local.example>");
    const Replies replies = smtpDialogue(harness, commands);
    // 103 replies: the greeting, EHLO, MAIL and 100 RCPTs.
    ASSERT_EQ(103u, replies.size());
    for (std::size_t i = 3; i < replies.size(); ++i)
        ASSERT_EQ("250", replies[i].substr(0, 3)) << replies[i];
    // Each call-out ran on the connection the previous one left idle.
    EXPECT_EQ(1u, relay.records("ehlo").size());
}
