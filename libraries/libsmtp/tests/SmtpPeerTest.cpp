// The server engine against real SMTP clients on 127.0.0.1: swaks (plain,
// STARTTLS, TLS on connect, AUTH PLAIN and LOGIN, pipelining), Python's
// smtplib, Postfix's smtp-source and openssl s_client -starttls smtp. Each
// peer is skipped when its program is missing; every run is bounded.
#include "SmtpTestSupport.h"

#include "libbase/tests/support/ChildProcess.h"

#include "libsmtp/SmtpProtocolConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::smtp;
using namespace tamrix::smtp::test;
using tamrix::test::ChildProcess;
using tamrix::test::CommandResult;
using tamrix::test::runCommand;

namespace {

// Absolute paths checked by haveProgram; a test is skipped when its program is not at that path.
const char* const SWAKS = "/usr/bin/swaks";
const char* const PYTHON = "/usr/bin/python3";
const char* const SMTP_SOURCE = "/usr/sbin/smtp-source";
const char* const OPENSSL = "/usr/bin/openssl";

// The port the test server listens on, as a decimal string for the clients' command lines.
std::string port(const TestServer& server)
{
    return std::to_string(server.address().port());
}

// Takes the config by value so callers can pass a changed copy, and adds the server TLS setup that
// STARTTLS and TLS on connect need.
TestServer::Options tlsOptions(SmtpProtocolConfig config)
{
    TestServer::Options options;
    options.config = config;
    options.tls = serverTls();
    return options;
}

// Common swaks command: two recipients, a fixed HELO name and a 20 second client timeout. The
// body's second line starts with a dot, so the client must stuff it and the server must remove the
// stuffing again. Extra options are appended last.
std::vector<std::string> swaks(const TestServer& server, const std::vector<std::string>& extra)
{
    std::vector<std::string> argv = {SWAKS,         "--server",  "127.0.0.1", "--port",  port(server),
                                     "--from",      "a@test.example", "--to",  "b@test.example,c@test.example",
                                     "--helo",      "swaks.example", "--timeout", "20",
                                     "--body",      "line one\n.leading dot\nline three"};
    argv.insert(argv.end(), extra.begin(), extra.end());
    return argv;
}

} // namespace

// Four runs of the same transaction: plain, pipelined, STARTTLS and TLS on connect. Each run gets
// its own server, so session(0) is always that run's session.
TEST(SmtpPeerTest, SwaksPlainStartTlsAndTlsOnConnect)
{
    if (!haveProgram(SWAKS))
        GTEST_SKIP() << "swaks is not installed";
    const struct {
        std::vector<std::string> options;
        bool tlsOnConnect;
        bool tls;
    } runs[] = {
        {{}, false, false},
        {{"--pipeline"}, false, false},
        {{"--tls"}, false, true},
        {{"--tls-on-connect"}, true, true},
    };
    for (const auto& run : runs) {
        SmtpProtocolConfig config = fullConfig();
        // STARTTLS is withdrawn for TLS on connect because the engine is not built with both, as
        // the protocol tests check.
        if (run.tlsOnConnect) {
            config.extensions.reset(EXTENSION_STARTTLS);
            config.tlsOnConnect = true;
        }
        TestServer server(tlsOptions(config));
        const CommandResult result = runCommand(swaks(server, run.options), std::string(), TEST_WAIT);
        const std::string label = run.options.empty() ? "plain" : run.options[0];
        EXPECT_EQ(0, result.status) << label << "\n" << result.output;
        base::SharedPtr<RecordingListener> session = server.session(0);
        ASSERT_TRUE(session->waitForDisconnect()) << label;
        // Exactly one TLS event when the run used TLS, none otherwise.
        EXPECT_EQ(run.tls ? 1u : 0u, session->events("tls TLS").size()) << label;
        ASSERT_EQ(1u, session->messages().size()) << label;
        const std::string message = session->messages()[0];
        // The stored message has CR LF line endings, and the stuffed leading dot is back to a
        // single dot.
        EXPECT_NE(std::string::npos, message.find("\r\nline one\r\n.leading dot\r\nline three\r\n")) << label;
        EXPECT_EQ((std::vector<std::string>{"rcpt <b@test.example>", "rcpt <c@test.example>"}),
                  session->events("rcpt"))
            << label;
        EXPECT_EQ(0, server.errors());
    }
}

TEST(SmtpPeerTest, SwaksAuthPlainAndLogin)
{
    if (!haveProgram(SWAKS))
        GTEST_SKIP() << "swaks is not installed";
    // The listener accepts; the credentials it was given are checked.
    const TestServer::Options options = tlsOptions(fullConfig());
    // Same credentials under both mechanisms; each mechanism gets a fresh server, so its session
    // is index 0.
    for (const char* mechanism : {"PLAIN", "LOGIN"}) {
        TestServer server(options);
        const CommandResult result =
            runCommand(swaks(server, {"--auth", mechanism, "--auth-user", "user", "--auth-password", "secret"}),
                       std::string(), TEST_WAIT);
        EXPECT_EQ(0, result.status) << mechanism << "\n" << result.output;
        base::SharedPtr<RecordingListener> session = server.session(0);
        ASSERT_TRUE(session->waitForDisconnect());
        EXPECT_EQ("user", session->lastAuth().authcid) << mechanism;
        EXPECT_EQ("secret", session->lastAuth().password) << mechanism;
        EXPECT_EQ(std::string(mechanism) == "PLAIN" ? SASL_PLAIN : SASL_LOGIN, session->lastAuth().mechanism);
        EXPECT_EQ(1u, session->messages().size()) << mechanism;
    }
}

TEST(SmtpPeerTest, SwaksSeesTheListenersRefusal)
{
    if (!haveProgram(SWAKS))
        GTEST_SKIP() << "swaks is not installed";
    TestServer::Options options = tlsOptions(fullConfig());
    // Refuses only auth, with its own 535 reply and verdict 1; every other event answers 0 and
    // goes on.
    options.verdict = [](const std::string& event, SmtpResponse& response) -> unsigned int {
        if (event != "auth")
            return 0;
        response.setReply(535, "5.7.8 Authentication credentials invalid");
        return 1;
    };
    TestServer server(options);
    const CommandResult result =
        runCommand(swaks(server, {"--auth", "PLAIN", "--auth-user", "user", "--auth-password", "wrong"}),
                   std::string(), TEST_WAIT);
    // swaks exits nonzero when authentication fails, and its transcript holds the listener's reply
    // unchanged.
    EXPECT_NE(0, result.status);
    EXPECT_NE(std::string::npos, result.output.find("535 5.7.8 Authentication credentials invalid"))
        << result.output;
}

TEST(SmtpPeerTest, PythonSmtplibWithStartTlsAndLogin)
{
    if (!haveProgram(PYTHON))
        GTEST_SKIP() << "python3 is not installed";
    TestServer server(tlsOptions(fullConfig()));
    // Nine lines of 998 x, 1000 bytes each with CR LF, make the body larger than two 4096-byte
    // chunks; the dot lines test stuffing both ways. The NOOP after sendmail shows the session
    // still works after the transfer.
    const std::string script = R"(
import smtplib, ssl, sys
client = smtplib.SMTP('127.0.0.1', int(sys.argv[1]), timeout=20)
client.ehlo('py.example')
context = ssl.create_default_context()
context.check_hostname = False
context.verify_mode = ssl.CERT_NONE
client.starttls(context=context)
client.ehlo('py.example')
client.login('user', 'secret')
body = 'Subject: python\r\n\r\n.leading dot\r\n..two dots\r\n' + ('x' * 998 + '\r\n') * 9 + 'last\r\n'
refused = client.sendmail('a@test.example', ['b@test.example', 'c@test.example'], body)
assert refused == {}, refused
code, text = client.noop()
assert code == 250
client.quit()
print('sent')
)";
    const CommandResult result = runCommand({PYTHON, "-c", script, port(server)}, std::string(), TEST_WAIT);
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("sent")) << result.output;
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    EXPECT_EQ(1u, session->events("tls TLS").size());
    EXPECT_EQ("user", session->lastAuth().authcid);
    ASSERT_EQ(1u, session->messages().size());
    std::string lines;
    for (int i = 0; i < 9; ++i)
        lines += std::string(998, 'x') + "\r\n";
    // The stored message equals the body as the script built it: smtplib doubles leading dots and
    // the server removes them again.
    EXPECT_EQ("Subject: python\r\n\r\n.leading dot\r\n..two dots\r\n" + lines + "last\r\n", session->messages()[0]);
    // No chunk handed to the listener is larger than 4096 bytes.
    for (unsigned long size : session->chunkSizes())
        EXPECT_LE(size, 4096u);
}

// smtplib sends the user name as the initial response of AUTH LOGIN; login()
// with either mechanism must reach the listener with the right user.
TEST(SmtpPeerTest, PythonSmtplibLoginWithLoginAndPlain)
{
    if (!haveProgram(PYTHON))
        GTEST_SKIP() << "python3 is not installed";
    // No TLS options here, so AUTH is used over the plain connection.
    TestServer::Options options;
    options.config = fullConfig();
    TestServer server(options);
    // Setting esmtp_features['auth'] makes login() use that one mechanism. Each login has its own
    // connection, so sessions 0 and 1 hold LOGIN and PLAIN in that order.
    const std::string script = R"(
import smtplib, sys
for mechanism in ('LOGIN', 'PLAIN'):
    client = smtplib.SMTP('127.0.0.1', int(sys.argv[1]), timeout=20)
    client.ehlo('py.example')
    client.esmtp_features['auth'] = mechanism
    code, text = client.login('alice', 'secret')
    print(mechanism, code, text.decode())
    client.quit()
)";
    const CommandResult result = runCommand({PYTHON, "-c", script, port(server)}, std::string(), TEST_WAIT);
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_NE(std::string::npos, result.output.find("LOGIN 235 Authentication succeeded for alice\n"))
        << result.output;
    EXPECT_NE(std::string::npos, result.output.find("PLAIN 235 Authentication succeeded for alice\n"))
        << result.output;
    // Same order as the script's loop, indexed by session number.
    const SaslMechanism mechanisms[] = {SASL_LOGIN, SASL_PLAIN};
    for (std::size_t n = 0; n < 2; ++n) {
        base::SharedPtr<RecordingListener> session = server.session(n);
        ASSERT_TRUE(session->waitForDisconnect());
        EXPECT_EQ(mechanisms[n], session->lastAuth().mechanism);
        EXPECT_EQ("alice", session->lastAuth().authcid) << n;
        EXPECT_EQ("secret", session->lastAuth().password) << n;
    }
}

TEST(SmtpPeerTest, SmtpSourceDeliversEveryMessage)
{
    if (!haveProgram(SMTP_SOURCE))
        GTEST_SKIP() << "smtp-source is not installed";
    // Counted inside the server's verdict and read by the test afterwards, hence atomic.
    std::atomic<int> delivered(0);
    TestServer::Options options;
    options.config = fullConfig();
    options.verdict = [&delivered](const std::string& event, SmtpResponse&) -> unsigned int {
        if (event == "endofdata")
            ++delivered;
        return 0;
    };
    TestServer server(options);
    // The 40 given with -m matches the 40 endofdata events expected below; the wait is doubled for
    // that many messages.
    const CommandResult result =
        runCommand({SMTP_SOURCE, "-s", "4", "-m", "40", "-l", "3000", "-f", "a@test.example", "-t", "b@test.example",
                    "127.0.0.1:" + port(server)},
                   std::string(), TEST_WAIT * 2);
    EXPECT_EQ(0, result.status) << result.output;
    EXPECT_EQ(40, delivered.load());
    EXPECT_EQ(0, server.errors());
}

TEST(SmtpPeerTest, OpensslStartTls)
{
    if (!haveProgram(OPENSSL))
        GTEST_SKIP() << "openssl is not installed";
    TestServer server(tlsOptions(fullConfig()));
    // -crlf makes openssl send CR LF for each LF the test writes, -quiet keeps session details out
    // of the output, and -starttls smtp makes the client negotiate STARTTLS before it passes input
    // on.
    ChildProcess client({OPENSSL, "s_client", "-starttls", "smtp", "-crlf", "-quiet", "-connect",
                         "127.0.0.1:" + port(server)});
    // The commands are written only after a 250 appears in the client's output.
    ASSERT_TRUE(client.waitFor("250", TEST_WAIT)) << client.output();
    client.write("EHLO openssl.example\nMAIL FROM:<a@test.example>\nQUIT\n");
    EXPECT_TRUE(client.waitFor("221 Bye", TEST_WAIT)) << client.output();
    const std::string output = client.output();
    // rfind takes the last EHLO reply, which answers the test's own EHLO sent inside TLS; that
    // reply must not offer STARTTLS again.
    const std::string::size_type ehlo = output.rfind("250-mx.test.example");
    ASSERT_NE(std::string::npos, ehlo) << output;
    EXPECT_EQ(std::string::npos, output.find("STARTTLS", ehlo)) << output;
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    EXPECT_EQ(1u, session->events("tls TLS").size());
    // The MAIL FROM written through openssl reached the listener exactly once.
    EXPECT_EQ((std::vector<std::string>{"mailfrom <a@test.example>"}), session->events("mailfrom"));
}
