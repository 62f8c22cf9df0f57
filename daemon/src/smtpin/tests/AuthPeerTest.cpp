// AUTH relayed to libsmtp's aiosmtpd peer, with swaks and smtplib as the
// clients.
#include "ModuleHarness.h"

#include "libbase/tests/support/ChildProcess.h"
#include "libdns/tests/LocalPorts.h"
#include "libsmtp/tests/ClientPeers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane::smtpin::test;
namespace clienttest = tamrix::smtp::clienttest;

namespace {

using Replies = std::vector<std::string>;

// swaks's transcript of one AUTH with the mechanism, user alice and the
// password; it quits after AUTH.
std::string swaksAuth(const ModuleHarness& harness, const std::string& mechanism, const std::string& password)
{
    // The result is swaks's whole transcript, whatever its exit status; replied then searches it.
    return tamrix::test::runCommand({"/usr/bin/swaks", "--server", "127.0.0.1", "--port",
                                     std::to_string(harness.address().port()), "--ehlo", "c.example", "--auth",
                                     mechanism, "--auth-user", "alice", "--auth-password", password,
                                     "--quit-after", "AUTH", "--timeout", "20"},
                                    std::string(), HARNESS_WAIT)
        .output;
}

// smtplib's login() as user alice with the password, the server's AUTH
// offer narrowed to the mechanism (LOGIN goes with the user name as its
// initial response): "<code> <text>" of the last reply, or "<closed>".
std::string smtplibLogin(const ModuleHarness& harness, const std::string& mechanism, const std::string& password)
{
    // Setting esmtp_features['auth'] to one mechanism makes login() use that mechanism. An
    // authentication refusal is printed like a success, as the code and text, and a dropped
    // connection prints <closed>.
    const char* const script = R"PY(
import smtplib, sys
port, mechanism, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
try:
    client = smtplib.SMTP('127.0.0.1', port, timeout=20)
    client.ehlo('c.example')
    client.esmtp_features['auth'] = mechanism
    try:
        code, text = client.login('alice', password)
    except smtplib.SMTPAuthenticationError as e:
        code, text = e.smtp_code, e.smtp_error
    print('%d %s' % (code, text.decode('utf-8', 'replace')), flush=True)
except smtplib.SMTPServerDisconnected:
    print('<closed>', flush=True)
)PY";
    const std::string output = tamrix::test::runCommand({"/usr/bin/python3", "-c", script,
                                                         std::to_string(harness.address().port()), mechanism, password},
                                                        std::string(), HARNESS_WAIT)
                                   .output;
    // Only the first line of output is returned, so a stray trailing line from Python cannot
    // change the comparison.
    return output.substr(0, output.find('\n'));
}

bool replied(const std::string& transcript, const std::string& reply)
{
    // A reply counts whichever of these three prefixes swaks gave to the server's line.
    return transcript.find("<~  " + reply) != std::string::npos || transcript.find("<-  " + reply) != std::string::npos ||
           transcript.find("<** " + reply) != std::string::npos;
}

class AuthPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!clienttest::haveAiosmtpd() || !havePeer("/usr/bin/swaks"))
            GTEST_SKIP() << "aiosmtpd or swaks is not installed";
        // AUTH is switched on for every test, since each one drives an AUTH exchange through the
        // module.
        options.settings.protocol.extensions.set(smtp::EXTENSION_AUTH);
    }

    std::vector<std::string> relayed(const clienttest::AioServer& relay)
    {
        std::vector<std::string> mechanisms;
        // Each auth record the relay wrote gives its mechanism, user and password as the first
        // three fields, joined as in "PLAIN alice pw".
        for (const clienttest::Record& record : relay.records("auth"))
            mechanisms.push_back(record.fields.at(0) + " " + record.fields.at(1) + " " + record.fields.at(2));
        return mechanisms;
    }

    ModuleHarness::Options options;
};

} // namespace

TEST_F(AuthPeerTest, LoginRelayedAsItIsOrAsPlain)
{
    struct Case {
        std::string relayOptions;
        std::string relayedAs;
    };
    // In the second case the relay offers only AUTH PLAIN, so the client's LOGIN must be passed on
    // as PLAIN.
    for (const Case& c : std::vector<Case>{
             {R"({"auth": "pw"})", "LOGIN alice pw"},
             {R"({"auth": "pw", "drop": ["AUTH"], "add": ["AUTH PLAIN"]})", "PLAIN alice pw"},
         }) {
        clienttest::AioServer relay(c.relayOptions);
        ASSERT_TRUE(relay.running());
        options.relay = relay.address();
        ModuleHarness harness(options);
        const std::string transcript = swaksAuth(harness, "LOGIN", "pw");
        EXPECT_TRUE(replied(transcript, "235")) << transcript;
        // The user name as initial response: asked once the password is in.
        EXPECT_EQ("235", smtplibLogin(harness, "LOGIN", "pw").substr(0, 3));
        // Two entries: one from the swaks login and one from the smtplib login, both relayed in
        // the same form.
        EXPECT_EQ((std::vector<std::string>{c.relayedAs, c.relayedAs}), relayed(relay)) << c.relayOptions;
    }
}

TEST_F(AuthPeerTest, RefusedCredentialsAndEachAuthOnItsOwnConnection)
{
    // The relay's permanent refusal and its temporary one read the same.
    const std::vector<std::string> relays = {
        R"({"auth": "pw"})", R"({"auth": "pw", "auth_reply": "454 4.7.0 Temporary authentication failure"})"};
    for (const std::string& relayOptions : relays) {
        clienttest::AioServer relay(relayOptions);
        ASSERT_TRUE(relay.running());
        options.relay = relay.address();
        ModuleHarness harness(options);
        EXPECT_TRUE(replied(swaksAuth(harness, "PLAIN", "wrong"), "501 Authentication credentials invalid"))
            << relayOptions;
        EXPECT_EQ("501 Authentication credentials invalid", smtplibLogin(harness, "LOGIN", "wrong")) << relayOptions;

        // AGFsaWNlAHdyb25n is "\0alice\0wrong", AGFsaWNlAHB3 "\0alice\0pw".
        const Replies replies =
            smtpDialogue(harness, {"EHLO c.example", "AUTH PLAIN AGFsaWNlAHdyb25n", "AUTH PLAIN AGFsaWNlAHB3", "NOOP"});
        ASSERT_EQ(5u, replies.size()) << ::testing::PrintToString(replies);
        // The failed AUTH does not end the session: a second AUTH on the same session succeeds.
        EXPECT_EQ("501 Authentication credentials invalid", replies[2]) << relayOptions;
        EXPECT_EQ("235", replies[3].substr(0, 3)) << relayOptions;
        // Four EHLOs at the relay, one for each of the four AUTH attempts, show that every AUTH
        // opens its own relay connection.
        EXPECT_EQ(4u, relay.records("ehlo").size()) << relayOptions;
        EXPECT_EQ((std::vector<std::string>{"PLAIN alice wrong", "LOGIN alice wrong", "PLAIN alice wrong",
                                            "PLAIN alice pw"}),
                  relayed(relay))
            << relayOptions;
        // The user name appears in the log.
        EXPECT_TRUE(harness.logged().has("alice"));
    }
}

TEST_F(AuthPeerTest, ARelayWithoutAuthRefuses)
{
    // This relay is started without the auth option, so it accepts no AUTH and the client gets
    // 501.
    clienttest::AioServer relay;
    ASSERT_TRUE(relay.running());
    options.relay = relay.address();
    ModuleHarness harness(options);
    EXPECT_TRUE(replied(swaksAuth(harness, "LOGIN", "pw"), "501 Authentication credentials invalid"));
}

TEST_F(AuthPeerTest, AnUnreachableRelayClosesTheSession)
{
    // freePort gives a local port with no listener, so every relay connection fails.
    options.relay = net::SocketAddress(net::IpAddress::LOCALHOST, dns::test::freePort());
    ModuleHarness harness(options);
    const Replies replies = smtpDialogue(harness, {"EHLO c.example", "AUTH PLAIN AGFsaWNlAHB3", "NOOP"});
    ASSERT_EQ(4u, replies.size()) << ::testing::PrintToString(replies);
    // The relay failure gives a temporary 451, and then the module closes the session, so the NOOP
    // gets no reply.
    EXPECT_EQ("451", replies[2].substr(0, 3));
    EXPECT_EQ("<closed>", replies[3]);
    EXPECT_TRUE(harness.logged().has("Authentication failed for \"alice\" error \""));
}
