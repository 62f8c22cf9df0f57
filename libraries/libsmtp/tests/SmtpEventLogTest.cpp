/*
 * Checks the text lines SmtpEventLog writes for each event, by catching them in a recording sink.
 * makeLog enables the SMTP messages and section the tests use, and the fixture gives the event log
 * an envelope with connection id "c1", whose message number is read at each event. A
 * connection-level line carries "[c1]" padded with spaces, a line inside a transaction carries
 * "[c1-N]" with N the message number. The session tests drive real sessions through the test
 * server and client, and check both the lines produced and that AUTH credentials never reach the
 * log.
 */
#include "libsmtp/SmtpEventLog.h"

#include "SmtpTestSupport.h"

#include "liblog/Catalogue.h"
#include "liblog/Sink.h"
#include "liblog/SinkConfig.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpMessages.h"
#include "libssl/Cipher.h"
#include "libssl/TlsError.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::smtp;

namespace {

using Lines = std::vector<std::string>;

// Keeps the texts that reach it; the server's thread writes, the test reads.
class RecordingSink : public log::Sink {
public:
    // The sink takes every level from DEBUG to EMERGENCY, so no event line is filtered out by
    // level.
    RecordingSink() : log::Sink(log::SinkConfig(log::Range(log::levels::DEBUG, log::levels::EMERGENCY))) {}

    void check() override {}
    void write(log::levels::Level, const std::string& text) override
    {
        // The mutex guards the lines, because the server's thread writes while the test's thread
        // takes them.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_lines.push_back(text);
    }
    // The lines are swapped out, leaving the sink empty, so each call returns only what arrived
    // since the previous one.
    Lines take()
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        Lines lines;
        lines.swap(m_lines);
        return lines;
    }

private:
    std::mutex m_mutex;
    Lines m_lines;
};

// Registers each SMTP message name the tests produce and the SMTP section, and joins them with the
// sink into one log.
log::Log makeLog(RecordingSink& sink)
{
    using namespace logging;
    log::MessageCatalogue messages;
    for (const log::MessageName* m :
         {&NOTICE_SMTP_CONNECT, &NOTICE_SMTP_DISCONNECT, &NOTICE_SMTP_HELO, &NOTICE_SMTP_MAILFROM,
          &NOTICE_SMTP_RCPTTO, &NOTICE_SMTP_DATA, &NOTICE_SMTP_ENDOFDATA, &NOTICE_SMTP_RESET, &NOTICE_SMTP_QUIT,
          &NOTICE_SMTP_XCLIENT, &NOTICE_SMTP_XFORWARD, &NOTICE_SMTP_AUTH, &NOTICE_SMTP_STARTTLS,
          &NOTICE_SMTP_TLSUPGRADED, &NOTICE_SMTP_TLSUPGRADEFAILED, &NOTICE_SMTP_SYNTAX_ERROR,
          &NOTICE_SMTP_SYNTAX_ERROR_CONNECTION, &NOTICE_SMTP_REJECT, &NOTICE_SMTP_REJECT_CONNECTION,
          &NOTICE_SMTP_ABORT_CONNECTION, &WARNING_SMTP_EXCEPTION})
        messages.set(*m);
    log::SectionCatalogue sections;
    sections.set(LOG_SECTION_SMTP);
    return log::Log(sink, messages, sections);
}

class SmtpEventLogTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the sink exists before the log and the log before
    // the event log. The envelope is handed over as a pointer, so later changes to it show up in
    // the line prefixes.
    SmtpEventLogTest() : log(makeLog(sink)), eventLog(log)
    {
        envelope.connectionId = "c1";
        eventLog.setEnvelope(&envelope);
    }

    RecordingSink sink;
    log::Log log;
    SmtpEnvelope envelope;
    SmtpEventLog eventLog;
    SmtpResponse response;
};

} // namespace

TEST_F(SmtpEventLogTest, ConnectionAndTransactionLines)
{
    // The connect line shows the peer address, and the disconnect line at the end repeats it.
    eventLog.connect(response, net::SocketAddress(net::IpAddress("192.0.2.1"), 4711));
    eventLog.reject("FOO", SMTP_MSG_INVALID_COMMAND, "Command not recognized");
    // A reject with the syntax-error message is written as "ill-formed command", any other as
    // "rejected command".
    eventLog.reject("HELO", SMTP_MSG_SYNTAX_ERROR, "Syntax error: domain expected");
    eventLog.helo(response, "mx", true);
    envelope.reset(); // the engine resets after its listeners
    net::EmailAddress sender("a@b.example");
    const SmtpEventListener::Parameters none;
    // After the reset the message number is 1, so this and the following transaction lines carry
    // "[c1-1]".
    eventLog.mailfrom(response, sender, none);
    net::EmailAddress recipient("c@d.example");
    eventLog.recipient(response, recipient, none);
    eventLog.data(response);
    eventLog.endofdata(response);
    // The second reset raises the number to 2 for the next transaction.
    envelope.reset();
    eventLog.mailfrom(response, sender, none);
    eventLog.reject("RCPT TO:<x>", SMTP_MSG_SYNTAX_ERROR, "Syntax error: x");
    eventLog.reject("DATA", SMTP_MSG_DATA_RCPTTO_NEEDED, "Need RCPT command");
    eventLog.reset(response);
    // The rset event must have removed the sender from the event log's own bindings.
    EXPECT_EQ("<unset>", eventLog.log().bindings().get("mailfrom", "<unset>"));
    envelope.reset();
    // abortdata right after a reset adds no line, as the expected list shows.
    eventLog.abortdata(response);
    Auth auth;
    auth.authcid = "user";
    eventLog.auth(response, auth);
    eventLog.starttls(response);
    eventLog.quit(response);
    eventLog.exception("boom");
    eventLog.abort("Command timeout exceeded");
    eventLog.disconnect();
    // "[c1]" is followed by three spaces so the text lines up with lines that carry "[c1-1] ".
    EXPECT_EQ((Lines{
                  "[c1]   SMTP connect from 192.0.2.1:4711",
                  "[c1]   SMTP rejected command \"FOO\" error \"Command not recognized\"",
                  "[c1]   SMTP ill-formed command \"HELO\" error \"Syntax error: domain expected\"",
                  "[c1]   SMTP helo mx",
                  "[c1-1] SMTP mail from <a@b.example>",
                  "[c1-1] SMTP rcpt to <c@d.example>",
                  "[c1-1] SMTP data",
                  "[c1-1] SMTP data complete",
                  "[c1-2] SMTP mail from <a@b.example>",
                  "[c1-2] SMTP ill-formed command \"RCPT TO:<x>\" error \"Syntax error: x\"",
                  "[c1-2] SMTP rejected command \"DATA\" error \"Need RCPT command\"",
                  "[c1]   SMTP rset",
                  "[c1]   SMTP auth as user",
                  "[c1]   SMTP starttls",
                  "[c1]   SMTP quit",
                  "[c1]   Exception in SMTP protocol \"boom\"",
                  "[c1]   SMTP abort connection due to \"Command timeout exceeded\"",
                  "[c1]   SMTP disconnect from 192.0.2.1:4711",
              }),
              sink.take());
    // The bindings belong to this connection's copy only.
    EXPECT_EQ("<unset>", log.bindings().get("connection-id", "<unset>"));
}

TEST_F(SmtpEventLogTest, RefusedBeforeConnectShowsTheConnectionIdAndNoDisconnect)
{
    // Without a connect event, the disconnect call writes no line, while reject and abort still
    // carry the connection id.
    eventLog.reject("<connect>", SMTP_MSG_INVALID_COMMAND, "no");
    eventLog.abort("Service not available");
    eventLog.disconnect();
    EXPECT_EQ((Lines{"[c1]   SMTP rejected command \"<connect>\" error \"no\"",
                     "[c1]   SMTP abort connection due to \"Service not available\""}),
              sink.take());
}

TEST_F(SmtpEventLogTest, TlsXclientAndXforwardValues)
{
    eventLog.connect(response, net::SocketAddress(net::IpAddress("192.0.2.1"), 25));
    // The connect line is taken away so only the lines below are compared.
    sink.take();
    ssl::Cipher cipher;
    cipher.name = "TLS_AES_256_GCM_SHA384";
    cipher.version = "TLSv1.3";
    cipher.bits = 256;
    eventLog.tlsUpgraded(std::list<ssl::Certificate>(), cipher);
    // Only the text after the last colon is shown: "a:b:c" gives "c", text without a colon stays
    // whole, and a trailing colon leaves an empty error.
    for (const char* error : {"a:b:c", "no colon", "ends with:"})
        eventLog.tlsUpgradeFailed(ssl::TlsError(error, __FILE__, __LINE__));

    Xclient xclient;
    // A name set to nothing shows as [TEMPUNAVAIL] and setUnavailable as [UNAVAILABLE]; an IPv6
    // address gets the "IPV6:" prefix and, without a port, ends in ":" with nothing after it.
    xclient.name.set(XclientHostName(base::nothing_type()));
    xclient.addr.set(net::IpAddress("2001:db8::1"));
    xclient.proto.set(XCLIENT_ESMTP);
    eventLog.xclient(response, xclient);
    Xclient unavailable;
    unavailable.name.setUnavailable();
    unavailable.addr.set(net::IpAddress("192.0.2.9"));
    unavailable.port.set(10025);
    unavailable.proto.set(XCLIENT_SMTP);
    unavailable.helo.set("up.example");
    eventLog.xclient(response, unavailable);

    eventLog.helo(response, "mx", true);
    Xforward xforward;
    xforward.name.set("origin.example");
    xforward.proto.set("ESMTP");
    // The XFORWARD proto is written in quotes, and the source shows as REMOTE or LOCAL.
    xforward.source.set(XFORWARD_REMOTE);
    eventLog.xforward(response, xforward);
    xforward.source.set(XFORWARD_LOCAL);
    xforward.helo.setUnavailable();
    eventLog.xforward(response, xforward);
    // The XFORWARD lines carry "[c1-1]" though the envelope was never reset, while the XCLIENT
    // lines before them carry "[c1]".
    EXPECT_EQ((Lines{
                  "[c1]   SMTP upgraded to TLSv1.3 using TLS_AES_256_GCM_SHA384 subject \"<none>\"",
                  "[c1]   SMTP TLS upgrade failed error \"c\"",
                  "[c1]   SMTP TLS upgrade failed error \"no colon\"",
                  "[c1]   SMTP TLS upgrade failed error \"\"",
                  "[c1]   SMTP xclient name=[TEMPUNAVAIL] addr=IPV6:2001:db8::1: proto=ESMTP helo=",
                  "[c1]   SMTP xclient name=[UNAVAILABLE] addr=192.0.2.9:10025 proto=SMTP helo=up.example",
                  "[c1]   SMTP helo mx",
                  "[c1-1] SMTP xforward name=origin.example addr=: proto=\"ESMTP\" helo= source=REMOTE",
                  "[c1-1] SMTP xforward name=origin.example addr=: proto=\"ESMTP\" helo=[UNAVAILABLE] source=LOCAL",
              }),
              sink.take());
}

// The log of a whole session through the engine.
TEST(SmtpEventLogSessionTest, EngineSessionLines)
{
    RecordingSink sink;
    const log::Log log = makeLog(sink);
    test::TestServer::Options options;
    options.config = test::fullConfig();
    options.eventLog = &log;
    // The server runs the engine with the full test configuration and writes to this log from its
    // own thread.
    test::TestServer server(options);
    test::TestClient client(server.address());
    // The greeting is read before the first command is sent.
    client.reply();
    client.command("EHLO client.example");
    client.command("MAIL FROM:<a@test.example>");
    client.command("RCPT TO:<b@test.example>");
    client.command("DATA");
    client.command("hello\r\n.");
    client.command("MAIL FROM:<c@test.example>");
    client.command("BOGUS");
    client.command("QUIT");
    // Waiting for the session to end makes sure every line, up to the disconnect, is in the sink
    // before take.
    ASSERT_TRUE(server.session(0)->waitForDisconnect());
    Lines lines = sink.take();
    ASSERT_FALSE(lines.empty());
    // "[<id>]   SMTP connect from 127.0.0.1:<port>"
    const std::string::size_type close = lines[0].find(']');
    ASSERT_NE(std::string::npos, close);
    const std::string id = lines[0].substr(1, close - 1);
    // A find result of 0 means the line starts with that text; the client port varies, so only the
    // start is compared.
    EXPECT_EQ(0u, lines[0].find("[" + id + "]   SMTP connect from 127.0.0.1:"));
    lines.erase(lines.begin());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(0u, lines.back().find("[" + id + "]   SMTP disconnect from 127.0.0.1:"));
    lines.pop_back();
    EXPECT_EQ((Lines{
                  "[" + id + "]   SMTP helo client.example",
                  "[" + id + "-1] SMTP mail from <a@test.example>",
                  "[" + id + "-1] SMTP rcpt to <b@test.example>",
                  "[" + id + "-1] SMTP data",
                  "[" + id + "-1] SMTP data complete",
                  "[" + id + "-2] SMTP mail from <c@test.example>",
                  "[" + id + "-2] SMTP rejected command \"BOGUS\" error \"Command not recognized\"",
                  "[" + id + "]   SMTP quit",
              }),
              lines);
}

// Credentials never reach the log: a refused AUTH command keeps its verb
// and a known mechanism, and every line of a SASL exchange is "***".
TEST(SmtpEventLogSessionTest, AuthCredentialsAreHidden)
{
    RecordingSink sink;
    const log::Log log = makeLog(sink);
    test::TestServer::Options options;
    options.config = test::fullConfig();
    // maxInvalidCommands is raised to 100, more than the 13 steps in the exchange.
    options.config.maxInvalidCommands = 100;
    options.eventLog = &log;
    test::TestServer server(options);
    test::TestClient client(server.address());
    client.reply();
    // The Base64 forms of "\0user\0secret", "\0user\0", "only\0one", "user"
    // and "secret".
    const struct {
        std::string line;
        std::string reply;
    } exchange[] = {
        {"AUTH PLAIN AHVzZXIAc2VjcmV0", "500 Command not recognized"},
        {"EHLO client.example", ""},
        {"AUTH PLAIN AHVzZXIA", "501 Authentication credentials invalid"},
        {"auth plain  AHVzZXIAc2VjcmV0 x", ""},
        {"AUTH PLAIN", "334 "},
        {"b25seQBvbmU=", "501 Authentication credentials invalid"},
        {"AUTH LOGIN", "334 VXNlcm5hbWU6"},
        {"dXNlcg==", "334 UGFzc3dvcmQ6"},
        {"c2VjcmV0!", ""},
        {"AUTH LOGIN dXNlcg==", "334 UGFzc3dvcmQ6"},
        {"*", "501 Authentication cancelled"},
        {"AUTH CRAM-MD5 c2VjcmV0", "504 Authentication mechanism not supported"},
        {"QUIT", "221 Bye"},
    };
    // An empty reply in the table means that step's answer is not checked.
    for (const auto& step : exchange) {
        const std::string reply = client.command(step.line);
        if (!step.reply.empty()) {
            EXPECT_EQ(step.reply, reply) << step.line;
        }
    }
    ASSERT_TRUE(server.session(0)->waitForDisconnect());
    Lines refused;
    for (const std::string& line : sink.take()) {
        // No line may hold any of the encoded fragments or the plain word.
        for (const char* secret : {"AHVzZXIA", "c2VjcmV0", "b25seQBvbmU", "dXNlcg", "secret"}) {
            EXPECT_EQ(std::string::npos, line.find(secret)) << line;
        }
        const std::string::size_type start = line.find("command \"");
        if (start != std::string::npos)
            refused.push_back(line.substr(start + 9, line.find('"', start + 9) - start - 9));
    }
    // A refused AUTH command keeps its verb and mechanism as typed, lowercase included, with the
    // rest replaced by "***". Each line sent inside a SASL exchange, the cancelling "*" too, shows
    // only as "***", and an unsupported mechanism is masked the same way.
    EXPECT_EQ((Lines{"AUTH PLAIN ***", "AUTH PLAIN ***", "auth plain ***", "***", "***", "***",
                     "AUTH CRAM-MD5 ***"}),
              refused);
}
