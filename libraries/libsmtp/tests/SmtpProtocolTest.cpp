// The server engine on the fiber server, driven line by line by a test
// client over 127.0.0.1: replies, listener events, limits, the message
// transfer, AUTH, STARTTLS, XCLIENT and XFORWARD, time-outs and shutdown.
#include "SmtpTestSupport.h"

#include "libbase/Timeout.h"
#include "libcodec/Base64Encoder.h"
#include "libcodec/Codec.h"
#include "libdebug/Exception.h"
#include "libsmtp/SmtpMessages.h"
#include "libsmtp/SmtpProtocol.h"
#include "libsmtp/SmtpProtocolConfig.h"
#include "libssl/SecureSocketManager.h"
#include "libthread/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::smtp;
using namespace tamrix::smtp::test;

namespace {

using Lines = std::vector<std::string>;

// Wraps a config in server options and leaves every other option at its default.
TestServer::Options options(const SmtpProtocolConfig& config)
{
    TestServer::Options o;
    o.config = config;
    return o;
}

// Base64 without line breaks, so an encoded AUTH argument fits on one command line.
std::string base64(const std::string& text)
{
    codec::Base64Encoder encoder{codec::Base64FlagSet(codec::NO_LINE_BREAKS)};
    return codec::convert(encoder, text, text.size() * 2 + 4);
}

// Sends the greeting and one transaction's envelope; the replies must be
// positive.
void envelope(TestClient& client, const std::string& to = "b@test.example")
{
    // Only the code is compared, because the EHLO reply lists extensions that depend on the
    // config.
    ASSERT_EQ("250", client.command("EHLO client.example").substr(0, 3));
    ASSERT_EQ("250 OK", client.command("MAIL FROM:<a@test.example>"));
    ASSERT_EQ("250 OK", client.command("RCPT TO:<" + to + ">"));
}

} // namespace

// TestClient joins the lines of a multi-line reply with '|', so each EHLO and HELP answer is
// compared as one string.
TEST(SmtpProtocolTest, GreetingAndExtensionLists)
{
    {
        SmtpProtocolConfig plain;
        plain.domain = "plain.example";
        TestServer server(options(plain));
        TestClient client(server.address());
        EXPECT_EQ("220 plain.example ESMTP  ", client.reply());
        EXPECT_EQ("250 plain.example|HELP", client.command("EHLO client.example"));
        EXPECT_EQ("214 This server supports the following commands:|HELO|EHLO|QUIT|NOOP|RSET|MAIL|RCPT|DATA|HELP",
                  client.command("HELP"));
        // Without the extensions their commands and parameters are unknown.
        EXPECT_EQ("500 Command not recognized", client.command("STARTTLS"));
        // Without their extensions, SIZE and BODY are refused as unknown parameters rather than
        // checked; a MAIL FROM with no parameters is still accepted.
        EXPECT_EQ("555 Parameter not recognized or not implemented",
                  client.command("MAIL FROM:<a@test.example> SIZE=999999999999 BODY=foo"));
        EXPECT_EQ("250 OK", client.command("MAIL FROM:<a@test.example>"));
        EXPECT_EQ("555 Parameter not recognized or not implemented",
                  client.command("RCPT TO:<b@test.example> NOTIFY=NEVER"));
        EXPECT_EQ("221 Bye", client.command("QUIT"));
        EXPECT_TRUE(client.closed());
    }
    TestServer::Options o = options(fullConfig());
    o.tls = serverTls();
    TestServer server(o);
    TestClient client(server.address());
    // The full config's greeting and EHLO list every extension in a fixed order, with the size
    // limit after SIZE and the mechanisms after AUTH.
    EXPECT_EQ("220 mx.test.example ESMTP Sorvane 4.0.0", client.reply());
    EXPECT_EQ("250 mx.test.example|HELP|STARTTLS|VRFY|8BITMIME|SIZE 262144000|AUTH PLAIN LOGIN|"
              "XCLIENT NAME ADDR PORT PROTO HELO|XFORWARD NAME ADDR PORT PROTO HELO SOURCE|PIPELINING|DSN",
              client.command("EHLO client.example"));
    EXPECT_EQ("214 This server supports the following commands:|HELO|EHLO|QUIT|NOOP|RSET|MAIL|RCPT|DATA|HELP|"
              "STARTTLS|VRFY|AUTH|XCLIENT|XFORWARD",
              client.command("HELP"));
    EXPECT_EQ("250 mx.test.example", client.command("HELO client.example"));
    // VRFY is answered 252 without a listener event, while EXPN is refused 502 and shows up in the
    // journal as a reject.
    EXPECT_EQ("252 Cannot VRFY user, but will accept message and attempt delivery", client.command("VRFY someone"));
    EXPECT_EQ("502 Command not implemented", client.command("EXPN staff"));
    EXPECT_EQ("221 Bye", client.command("quit"));
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    // HELO after EHLO is a new greeting and records its own event; quit and disconnect end the
    // journal.
    EXPECT_EQ((Lines{"connect 127.0.0.1", "ehlo client.example", "helo client.example", "reject 502 EXPN staff",
                     "quit", "disconnect"}),
              session->events());
}

TEST(SmtpProtocolTest, CommandOrderAndParameters)
{
    SmtpProtocolConfig config = fullConfig();
    // A size limit of 1000 makes SIZE=1001 the first refused value; the high invalid-command limit
    // keeps the many refusals below from closing the session.
    config.maxMailsize = 1000;
    config.maxInvalidCommands = 100;
    TestServer server(options(config));
    TestClient client(server.address());
    client.reply();
    // A null reply means the command is sent and its reply not checked. SIZE=0001000 with leading
    // zeros equals the limit exactly and is accepted, while SIZE=+1 is malformed and a parameter
    // glued to the address is a terminator error.
    const struct {
        const char* command;
        const char* reply;
    } steps[] = {
        {"MAIL FROM:<a@test.example>", "503 Send HELO/EHLO first"},
        {"RCPT TO:<b@test.example>", "503 Need MAIL command"},
        {"DATA", "503 Need RCPT command"},
        {"EHLO client.example", nullptr},
        {"RCPT TO:<b@test.example>", "503 Need MAIL command"},
        {"MAIL FROM:<a@test.example> SIZE=1001", "552 Message size exceeds fixed limit"},
        // A count beyond any counter is too large, not malformed.
        {"MAIL FROM:<a@test.example> SIZE=4294967296", "552 Message size exceeds fixed limit"},
        {"MAIL FROM:<a@test.example> SIZE=123456789012345678901234567890", "552 Message size exceeds fixed limit"},
        {"MAIL FROM:<a@test.example> SIZE=x", "501 Syntax error: invalid SIZE parameter"},
        {"MAIL FROM:<a@test.example> SIZE=+1", "501 Syntax error: invalid SIZE parameter"},
        {"MAIL FROM:<a@test.example> FOO=bar", "555 Parameter not recognized or not implemented"},
        {"MAIL FROM:<a@test.example> SMTPUTF8", "555 Parameter not recognized or not implemented"},
        {"MAIL FROM:<PostMaster>", "501 Syntax error: sender address without domain"},
        {"MAIL FROM:<a@test.example> BODY=9BIT", "501 Syntax error: invalid BODY parameter"},
        {"MAIL FROM:<a@test.example> RET=ALL", "501 Syntax error: invalid RET parameter"},
        {"MAIL FROM:<a@test.example>SIZE=1", "501 Syntax error: SMTP line terminator expected"},
        {"DATA", "503 Need RCPT command"},
        {"MAIL FROM:<a@test.example> SIZE=0001000 BODY=8bitmime RET=HDRS ENVID=x+2By AUTH=<>", "250 OK"},
        {"MAIL FROM:<c@test.example>", "503 Nested MAIL command"},
        {"XCLIENT NAME=x", "503 Mail transaction in progress"},
        {"AUTH PLAIN", "503 Authentication not permitted in mail transaction"},
        {"RCPT TO:<b@test.example> NOTIFY=NEVERMORE", "501 Syntax error: invalid NOTIFY parameter"},
        {"RCPT TO:<b@test.example> NOTIFY=NEVER FOO", "555 Parameter not recognized or not implemented"},
        {"RCPT TO:<b@test.example> NOTIFY=SUCCESS,DELAY ORCPT=rfc822;b+40test.example", "250 OK"},
        {"RCPT TO:<>", "501 Syntax error: email address expected"},
        {"FOO", "500 Command not recognized"},
        {"RSET", "250 OK"},
        {"RCPT TO:<b@test.example>", "503 Need MAIL command"},
        // After HELO, MAIL parameters are not examined at all.
        {"HELO client.example", nullptr},
        {"MAIL FROM:<a@test.example> BODY=anything SIZE=99999", "250 OK"},
    };
    for (const auto& step : steps) {
        const std::string reply = client.command(step.command);
        if (step.reply) {
            EXPECT_EQ(step.reply, reply) << step.command;
        }
    }
    EXPECT_EQ("221 Bye", client.command("QUIT"));
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    // The recorded parameters appear sorted by name rather than in the order sent, with their
    // values as given, e.g. SIZE=0001000. After HELO, BODY=anything passes unchecked.
    EXPECT_EQ((Lines{"mailfrom <a@test.example> AUTH=<> BODY=8bitmime ENVID=x+2By RET=HDRS SIZE=0001000",
                     "mailfrom <a@test.example> BODY=anything SIZE=99999"}),
              session->events("mailfrom"));
    EXPECT_EQ((Lines{"rcpt <b@test.example> NOTIFY=SUCCESS,DELAY ORCPT=rfc822;b+40test.example"}),
              session->events("rcpt"));
}

TEST(SmtpProtocolTest, RecipientLimitCountsDistinctAddressesAndKeepsTheSession)
{
    SmtpProtocolConfig config = fullConfig();
    // With three recipients allowed, the repeated r1 is accepted again without taking a second
    // place, so r2 and rewrite fill the list and every further address gets 452.
    config.maxRecipients = 3;
    TestServer server(options(config));
    TestClient client(server.address());
    client.reply();
    envelope(client, "r1@test.example");
    EXPECT_EQ("250 OK", client.command("RCPT TO:<r1@test.example>"));
    EXPECT_EQ("250 OK", client.command("RCPT TO:<r2@test.example>"));
    EXPECT_EQ("250 OK", client.command("RCPT TO:<rewrite@test.example>"));
    // Far more refusals than maxInvalidCommands: a long recipient list is
    // no protocol error, the client goes on with the accepted ones.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ("452 Too many recipients", client.command("RCPT TO:<more" + std::to_string(i) + "@test.example>"));
    EXPECT_EQ("354 End data with <CR><LF>.<CR><LF>", client.command("DATA"));
    // The body is 20 bytes: "Subject: x" 10, CR LF 2, CR LF 2, "body" 4, CR LF 2. The last CR LF
    // before the dot belongs to the message, as size=20 shows.
    EXPECT_EQ("250 OK", client.command("Subject: x\r\n\r\nbody\r\n."));
    EXPECT_EQ("221 Bye", client.command("QUIT"));
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    // The rewritten address is the one kept; the DSN record keeps the one
    // the client gave.
    EXPECT_EQ((Lines{"endofdata from=<a@test.example> to=<r1@test.example><r2@test.example>"
                     "<rewritten@test.example> size=20 dsn=<r1@test.example><r2@test.example><rewrite@test.example>"}),
              session->events("endofdata"));
}

TEST(SmtpProtocolTest, InvalidCommandLimitClosesOnlyForEngineRefusals)
{
    TestServer::Options o = options(fullConfig());
    o.verdict = [](const std::string& event, SmtpResponse& response) -> unsigned int {
        if (event != "rcpt" || response.bindings().get("rcptto", "") != "x@test.example")
            return 0;
        response.setReply(550, "No such user");
        return 1;
    };
    TestServer server(o);
    TestClient client(server.address());
    client.reply();
    envelope(client);
    // The listener refused that recipient (not counted).
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ("550 No such user", client.command("RCPT TO:<x@test.example>"));
    // Five unknown commands are answered and the session goes on; the sixth is answered and then
    // the connection closes, while the journal holds five reject 500 events.
    for (int i = 1; i <= 5; ++i)
        EXPECT_EQ("500 Command not recognized", client.command("BOGUS " + std::to_string(i)));
    EXPECT_EQ("500 Command not recognized", client.command("BOGUS 6"));
    EXPECT_TRUE(client.closed());
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    EXPECT_EQ(5u, session->events("reject 500").size());
}

TEST(SmtpProtocolTest, PipeliningOffCutsOffAClientThatSendsAhead)
{
    SmtpProtocolConfig config = fullConfig();
    config.extensions.reset(EXTENSION_PIPELINING);
    TestServer server(options(config));
    TestClient client(server.address());
    client.reply();
    // The first NOOP is carried out, but its reply gives way to the refusal.
    client.send("NOOP\r\nNOOP\r\n");
    EXPECT_EQ("554 Pipelining not permitted", client.reply());
    EXPECT_TRUE(client.closed());

    // With PIPELINING every request gets its own reply, in order.
    TestServer pipelining(options(fullConfig()));
    TestClient second(pipelining.address());
    second.reply();
    second.send("EHLO c.example\r\nMAIL FROM:<a@test.example>\r\nRCPT TO:<b@test.example>\r\nRCPT TO:<>\r\n"
                "DATA\r\nhello\r\n.\r\nQUIT\r\n");
    EXPECT_EQ("250", second.reply().substr(0, 3));
    EXPECT_EQ("250 OK", second.reply());
    EXPECT_EQ("250 OK", second.reply());
    EXPECT_EQ("501 Syntax error: email address expected", second.reply());
    EXPECT_EQ("354 End data with <CR><LF>.<CR><LF>", second.reply());
    EXPECT_EQ("250 OK", second.reply());
    EXPECT_EQ("221 Bye", second.reply());
}

TEST(SmtpProtocolTest, MessageArrivesUnstuffedInBoundedChunks)
{
    TestServer server(options(fullConfig()));
    TestClient client(server.address());
    client.reply();
    envelope(client);
    EXPECT_EQ("354 End data with <CR><LF>.<CR><LF>", client.command("DATA"));
    // On the wire "..leading dot" and ".x" are stuffed, and the listener receives each with one
    // dot removed. Ten 1000-byte lines push the body past two 4096-byte chunks, and the bare LF
    // and lone CR are passed on as they are.
    std::string body = "..leading dot\r\n.x\r\nplain\r\n";
    for (int i = 0; i < 10; ++i)
        body += std::string(998, 'a') + "\r\n";
    body += "bare\nlf and lone\rcr\r\n";
    client.send(body + ".\r\n");
    EXPECT_EQ("250 OK", client.reply());
    // An empty message: one chunk of nothing.
    EXPECT_EQ("250 OK", client.command("MAIL FROM:<>"));
    EXPECT_EQ("250 OK", client.command("RCPT TO:<b@test.example>"));
    EXPECT_EQ("354 End data with <CR><LF>.<CR><LF>", client.command("DATA"));
    // A lone dot right after 354 ends the data with nothing in it.
    EXPECT_EQ("250 OK", client.command("."));
    EXPECT_EQ("221 Bye", client.command("QUIT"));
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    std::string expected = ".leading dot\r\nx\r\nplain\r\n";
    for (int i = 0; i < 10; ++i)
        expected += std::string(998, 'a') + "\r\n";
    expected += "bare\nlf and lone\rcr\r\n";
    ASSERT_EQ(2u, session->messages().size());
    EXPECT_EQ(visible(expected), visible(session->messages()[0]));
    EXPECT_EQ("", session->messages()[1]);
    const std::vector<unsigned long> chunks = session->chunkSizes();
    // expected is 24 + 10 * 1000 + 21 = 10045 bytes, so the chunks are 4096, 4096 and 1853, then 0
    // for the empty message.
    EXPECT_EQ((std::vector<unsigned long>{4096, 4096, expected.size() - 8192, 0}), chunks);
    EXPECT_EQ((Lines{"endofdata from=<a@test.example> to=<b@test.example> size=" + std::to_string(expected.size()) +
                         " dsn=<b@test.example>",
                     "endofdata from=<> to=<b@test.example> size=0 dsn=<b@test.example>"}),
              session->events("endofdata"));
}

TEST(SmtpProtocolTest, SizeLimitIsExactAndTheSessionGoesOn)
{
    SmtpProtocolConfig config = fullConfig();
    config.maxMailsize = 100;
    TestServer server(options(config));
    TestClient client(server.address());
    client.reply();
    envelope(client);
    client.command("DATA");
    // 98 bytes and CR LF: exactly the limit.
    EXPECT_EQ("250 OK", client.command(std::string(98, 'x') + "\r\n."));
    EXPECT_EQ("250 OK", client.command("MAIL FROM:<a@test.example>"));
    EXPECT_EQ("250 OK", client.command("RCPT TO:<b@test.example>"));
    client.command("DATA");
    // 99 bytes and CR LF make 101, one over the limit. The refusal comes at the end of the data
    // and ends the transaction, not the session.
    EXPECT_EQ("552 Message size exceeds fixed limit", client.command(std::string(99, 'x') + "\r\n."));
    // No new greeting needed.
    EXPECT_EQ("250 OK", client.command("MAIL FROM:<a@test.example>"));
    EXPECT_EQ("221 Bye", client.command("QUIT"));
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    EXPECT_EQ(1u, session->events("abortdata").size());
    EXPECT_EQ(1u, session->events("endofdata").size());
}

// Lines count as the sender's text: the dot doubled for transparency is not
// part of a line's length, and a bare LF or CR ends one as it does when the
// relay sends the line on.
TEST(SmtpProtocolTest, LineLimitIsExactAndTheSessionGoesOn)
{
    // 998 x plus the CR LF that ends each line is the longest accepted line; one more x is
    // refused.
    const std::string x998(998, 'x');
    // A doubled leading dot counts once: ".." plus 997 x is 998 and accepted, ".." plus 998 x is
    // 999 and refused. A single leading dot is removed too, so "." plus 998 x is 998. Three
    // 998-byte pieces joined by a bare LF and a bare CR are each within the limit.
    const struct {
        std::string data;
        const char* reply;
    } cases[] = {
        {x998, "250 OK"},
        {x998 + "x", "550 Line too long"},
        {"short\r\n" + x998 + "x\r\nshort", "550 Line too long"},
        {".." + x998.substr(1), "250 OK"},
        {".." + x998, "550 Line too long"},
        {"." + x998, "250 OK"},
        {x998 + "\n" + x998 + "\r" + x998, "250 OK"},
    };
    TestServer server(options(fullConfig()));
    TestClient client(server.address());
    client.reply();
    ASSERT_EQ("250", client.command("EHLO client.example").substr(0, 3));
    std::size_t refused = 0;
    for (const auto& c : cases) {
        ASSERT_EQ("250 OK", client.command("MAIL FROM:<a@test.example>"));
        ASSERT_EQ("250 OK", client.command("RCPT TO:<b@test.example>"));
        ASSERT_EQ("354 End data with <CR><LF>.<CR><LF>", client.command("DATA"));
        // command adds CR LF to its text, so the data and the terminating dot line go out in one
        // send.
        EXPECT_EQ(c.reply, client.command(c.data + "\r\n.")) << c.data.substr(0, 12) << " " << c.data.size();
        // Each refused case must produce one abortdata and each accepted one an endofdata, which
        // the counts checked after QUIT confirm.
        refused += c.reply[0] == '5' ? 1 : 0;
    }
    EXPECT_EQ("221 Bye", client.command("QUIT"));
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    EXPECT_EQ(refused, session->events("abortdata").size());
    EXPECT_EQ(sizeof(cases) / sizeof(cases[0]) - refused, session->events("endofdata").size());
}

TEST(SmtpProtocolTest, DiscardingAnOversizedMessageRenewsTheDeadlinePerBlock)
{
    SmtpProtocolConfig config = fullConfig();
    config.maxMailsize = 1000;
    config.commandTimeout = 1.0;
    TestServer server(options(config));
    TestClient client(server.address());
    client.reply();
    envelope(client);
    client.command("DATA");
    // Three times the command time-out in all, each block well within it.
    const std::string block = std::string(4094, 'x') + "\r\n";
    for (int i = 0; i < 30; ++i) {
        client.send(block);
        thread::Thread::sleep(base::Timeout(0.1));
    }
    EXPECT_EQ("552 Message size exceeds fixed limit", client.command("."));
    EXPECT_EQ("221 Bye", client.command("QUIT"));
}

// The published SMTP smuggling sequences: only CR LF "." CR LF ends the
// data; each of these is content, and the commands after it are part of
// the message.
TEST(SmtpProtocolTest, OnlyCrLfDotCrLfEndsTheData)
{
    // Each ending mixes CR, LF and the dot in some way other than CR LF "." CR LF. The smuggled
    // commands follow it, and the real end of the data comes only after them.
    const char* const endings[] = {
        "\n.\n", "\n.\r\n", "\r.\r", "\r.\r\n", "\r\n.\n", "\r\n.\r", "\n.\r", "\r\n.\r\r\n",
        "\r\n\x00.\r\n", "\n\n.\n\n",
    };
    TestServer server(options(fullConfig()));
    for (std::size_t i = 0; i < sizeof(endings) / sizeof(endings[0]); ++i) {
        std::string ending = endings[i];
        // The literal holds a NUL, and a std::string built from the pointer stops at it, so case 8
        // is rebuilt with its full length of 6.
        if (i == 8)
            ending = std::string("\r\n\0.\r\n", 6);
        TestClient client(server.address());
        client.reply();
        envelope(client);
        client.command("DATA");
        const std::string smuggled = "MAIL FROM:<evil@test.example>\r\nRCPT TO:<victim@test.example>\r\n"
                                     "DATA\r\nSubject: smuggled\r\n";
        client.send("Subject: first" + ending + smuggled + "\r\n.\r\n");
        EXPECT_EQ("250 OK", client.reply()) << visible(ending);
        EXPECT_EQ("221 Bye", client.command("QUIT")) << visible(ending);
        // One connection per ending on the same server, so session i belongs to ending i.
        base::SharedPtr<RecordingListener> session = server.session(i);
        ASSERT_TRUE(session->waitForDisconnect());
        // Only the first MAIL FROM reached the listener. The smuggled one sits inside the single
        // message, which still starts with the first subject.
        EXPECT_EQ(1u, session->events("mailfrom").size()) << visible(ending);
        EXPECT_EQ(1u, session->events("endofdata").size()) << visible(ending);
        ASSERT_EQ(1u, session->messages().size());
        const std::string message = session->messages()[0];
        EXPECT_NE(std::string::npos, message.find("MAIL FROM:<evil@test.example>")) << visible(ending);
        EXPECT_EQ(0u, message.find("Subject: first")) << visible(ending);
    }
}

TEST(SmtpProtocolTest, CommandLinesEndAtCrLfOrLfButNeverAtALoneCr)
{
    TestServer server(options(fullConfig()));
    TestClient client(server.address());
    client.reply();
    EXPECT_EQ("250", client.command("EHLO client.example").substr(0, 3));
    // The lone CR does not end NOOP, so NOOP and MAIL together form one malformed command line.
    client.send("NOOP\rMAIL FROM:<evil@test.example>\r\n");
    EXPECT_EQ("501 Syntax error: SMTP line terminator expected", client.reply());
    // A bare LF does end a command line.
    client.send("MAIL FROM:<a@test.example>\n");
    EXPECT_EQ("250 OK", client.reply());
    EXPECT_EQ("221 Bye", client.command("QUIT"));
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    EXPECT_EQ((Lines{"mailfrom <a@test.example>"}), session->events("mailfrom"));
    // The journal shows the text before and after the CR run together as one refused request.
    EXPECT_EQ((Lines{"reject 501 NOOPMAIL FROM:<evil@test.example>"}), session->events("reject"));
}

TEST(SmtpProtocolTest, RefusedLongLinesAreConsumedToTheirEnd)
{
    SmtpProtocolConfig config = fullConfig();
    // Raised so the refusals below do not close the session.
    config.maxInvalidCommands = 100;
    TestServer server(options(config));
    TestClient client(server.address());
    client.reply();
    EXPECT_EQ("250", client.command("EHLO client.example").substr(0, 3));
    // Longer than the input keeps behind: none of them may leave a piece
    // that is read as the next command.
    const std::string tail = " MAIL FROM:<evil@test.example>";
    // Each line is over 40000 bytes and carries a MAIL FROM at its end. After each refusal a NOOP
    // must get 250, which shows that the tail was consumed with its line and not read as a
    // command.
    const struct {
        std::string line;
        std::string reply;
    } cases[] = {
        {"HELO " + std::string(40000, 'a') + tail, "501 Syntax error: domain expected"},
        {"HELO a" + std::string(40000, '-') + tail, "501 Syntax error: domain expected"},
        {"XYZZY " + std::string(40000, 'q') + tail, "500 Command not recognized"},
        {"NOOP " + std::string(40000, ' ') + "x" + tail, "501 Syntax error: SMTP line terminator expected"},
        {"AUTH PLAIN " + std::string(40000, 'A') + tail, "501 Syntax error: Size limit exceeded: Sequence"},
    };
    for (const auto& c : cases) {
        client.send(c.line + "\r\n");
        const std::string reply = client.reply();
        EXPECT_EQ(c.reply.substr(0, 3), reply.substr(0, 3)) << reply;
        EXPECT_EQ("250 OK", client.command("NOOP")) << c.reply;
    }
    // A line that parses whole and is then refused, longer than the input
    // keeps: the next line is not taken with it.
    client.send("MAIL FROM:" + std::string(40000, ' ') + "<a@test.example> SIZE=300000000\r\n");
    // The 40000 spaces are accepted as whitespace; the line parses whole and is refused only for
    // its SIZE.
    EXPECT_EQ("552 Message size exceeds fixed limit", client.reply());
    EXPECT_EQ("250 OK", client.command("NOOP"));
    EXPECT_EQ("221 Bye", client.command("QUIT"));
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    // None of the MAIL FROM tails became an event, and the text kept with each reject is at most
    // 512 bytes.
    EXPECT_TRUE(session->events("mailfrom").empty());
    for (const std::string& e : session->events("reject"))
        EXPECT_LE(e.size(), std::string("reject 501 ").size() + 512u);
}

TEST(SmtpProtocolTest, AuthPlainAndLogin)
{
    SmtpProtocolConfig config = fullConfig();
    config.maxInvalidCommands = 100;
    TestServer server(options(config));
    {
        TestClient client(server.address());
        client.reply();
        // AUTH needs EHLO.
        EXPECT_EQ("500 Command not recognized", client.command("AUTH PLAIN"));
        client.command("HELO client.example");
        EXPECT_EQ("500 Command not recognized", client.command("AUTH PLAIN"));
        client.command("EHLO client.example");
        // CRAM-MD5 is recognised as a mechanism but not offered here, hence 504; X-FOO is not
        // recognised at all, hence 501.
        EXPECT_EQ("504 Authentication mechanism not supported", client.command("AUTH CRAM-MD5"));
        EXPECT_EQ("501 Syntax error: unknown AUTH mechanism: X-FOO", client.command("AUTH X-FOO"));
        // Credentials with only two fields are invalid, and so is a CR LF inside the decoded
        // credentials. The lengths are given explicitly because the strings contain NULs.
        EXPECT_EQ("501 Authentication credentials invalid",
                  client.command("AUTH PLAIN " + base64(std::string("user\0pass", 9))));
        EXPECT_EQ("501 Authentication credentials invalid",
                  client.command("AUTH PLAIN " + base64(std::string("\0user\r\nMAIL\0pass", 16))));
        // Without an initial response the server sends an empty challenge; "*" then cancels the
        // exchange.
        EXPECT_EQ("334 ", client.command("AUTH PLAIN"));
        EXPECT_EQ("501 Authentication cancelled", client.command("*"));
        // "=" is an empty initial response and gets the same empty challenge.
        EXPECT_EQ("334 ", client.command("AUTH PLAIN ="));
        // A malformed response ends the exchange: the next line is a command.
        EXPECT_EQ("501 Syntax error: SMTP line terminator expected", client.command("not base64"));
        EXPECT_EQ("250 OK", client.command("NOOP"));
        // The 20 bytes split at the first two NULs: authzid admin, authcid user, and a password
        // that keeps the third NUL, as checked below.
        EXPECT_EQ("235 Authentication succeeded for user",
                  client.command("AUTH PLAIN " + base64(std::string("admin\0user\0pass\0word", 20))));
        // A second AUTH in an authenticated session is refused whatever the mechanism.
        EXPECT_EQ("503 Already authenticated", client.command("AUTH LOGIN"));
        EXPECT_EQ("221 Bye", client.command("QUIT"));
        base::SharedPtr<RecordingListener> session = server.session(0);
        ASSERT_TRUE(session->waitForDisconnect());
        const Auth auth = session->lastAuth();
        EXPECT_EQ(SASL_PLAIN, auth.mechanism);
        EXPECT_EQ("admin", auth.authzid);
        EXPECT_EQ("user", auth.authcid);
        EXPECT_EQ(std::string("pass\0word", 9), auth.password);
    }
    {
        TestClient client(server.address());
        client.reply();
        client.command("EHLO client.example");
        EXPECT_EQ("334 VXNlcm5hbWU6", client.command("AUTH LOGIN"));
        // QUIT during the exchange is a SASL response like any other.
        EXPECT_EQ("334 UGFzc3dvcmQ6", client.command("QUIT"));
        // QUIT was the answer to the first challenge, and the success reply names whatever user
        // the server took from that line.
        EXPECT_EQ("235 Authentication succeeded for AB\x13",
                  client.command(base64("secret")));
        EXPECT_EQ("221 Bye", client.command("QUIT"));
        base::SharedPtr<RecordingListener> session = server.session(1);
        ASSERT_TRUE(session->waitForDisconnect());
        EXPECT_EQ(SASL_LOGIN, session->lastAuth().mechanism);
        EXPECT_EQ("secret", session->lastAuth().password);
    }
    {
        // An initial response is the user name: only the password is asked
        // for ("=" is an empty initial response, so both are).
        TestClient client(server.address());
        client.reply();
        client.command("EHLO client.example");
        EXPECT_EQ("334 VXNlcm5hbWU6", client.command("AUTH LOGIN ="));
        // "*" cancels at the user-name prompt just as at any other.
        EXPECT_EQ("501 Authentication cancelled", client.command("*"));
        EXPECT_EQ("334 UGFzc3dvcmQ6", client.command("AUTH LOGIN " + base64("alice")));
        EXPECT_EQ("235 Authentication succeeded for alice", client.command(base64("secret")));
        EXPECT_EQ("221 Bye", client.command("QUIT"));
        base::SharedPtr<RecordingListener> session = server.session(2);
        ASSERT_TRUE(session->waitForDisconnect());
        EXPECT_EQ(SASL_LOGIN, session->lastAuth().mechanism);
        EXPECT_EQ("alice", session->lastAuth().authcid);
        EXPECT_EQ("secret", session->lastAuth().password);
    }
}

// A listener that refuses without a reply of its own must not leave the
// 250 "OK" that stands before the verdict (nor a challenge) for the client.
TEST(SmtpProtocolTest, AuthRefusedWithoutAReplyGetsTheFailureReply)
{
    TestServer::Options o = options(fullConfig());
    // Ten failures are allowed, so the four refusals below leave the session open.
    o.config.auth.maxFailures = 10;
    std::atomic<int> attempts(0);
    o.verdict = [&attempts](const std::string& event, SmtpResponse& response) -> unsigned int {
        if (event != "auth")
            return 0;
        // Every other refusal comes with a positive reply: no answer either.
        if (++attempts % 2 == 0)
            response.setReply(235, "Authentication succeeded");
        return 1;
    };
    TestServer server(o);
    TestClient client(server.address());
    client.reply();
    client.command("EHLO client.example");
    const std::string failed = "501 Authentication credentials invalid";
    // Four refused attempts: PLAIN with an initial response, PLAIN after a challenge, LOGIN in two
    // steps, and LOGIN with the user name given up front. Each ends with the same 501.
    EXPECT_EQ(failed, client.command("AUTH PLAIN " + base64(std::string("\0user\0wrong", 11))));
    EXPECT_EQ("334 ", client.command("AUTH PLAIN"));
    EXPECT_EQ(failed, client.command(base64(std::string("\0user\0wrong", 11))));
    EXPECT_EQ("334 VXNlcm5hbWU6", client.command("AUTH LOGIN"));
    EXPECT_EQ("334 UGFzc3dvcmQ6", client.command(base64("user")));
    EXPECT_EQ(failed, client.command(base64("wrong")));
    EXPECT_EQ("334 UGFzc3dvcmQ6", client.command("AUTH LOGIN " + base64("user")));
    EXPECT_EQ(failed, client.command(base64("wrong")));
    // The session goes on, unauthenticated.
    EXPECT_EQ("334 ", client.command("AUTH PLAIN"));
    EXPECT_EQ("501 Authentication cancelled", client.command("*"));
    EXPECT_EQ("221 Bye", client.command("QUIT"));
    // The cancelled exchange never reached the listener: four calls for four attempts.
    EXPECT_EQ(4, attempts.load());
}

TEST(SmtpProtocolTest, RefusedAuthAttemptsCloseTheConnection)
{
    TestServer::Options o = options(fullConfig());
    o.verdict = [](const std::string& event, SmtpResponse& response) -> unsigned int {
        if (event != "auth")
            return 0;
        response.setReply(535, "Authentication failed");
        return 1;
    };
    TestServer server(o);
    TestClient client(server.address());
    client.reply();
    client.command("EHLO client.example");
    const std::string credentials = "AUTH PLAIN " + base64(std::string("\0user\0wrong", 11));
    // With this config, the connection closes after the third refused attempt.
    EXPECT_EQ("535 Authentication failed", client.command(credentials));
    EXPECT_EQ("535 Authentication failed", client.command(credentials));
    EXPECT_EQ("535 Authentication failed", client.command(credentials));
    EXPECT_TRUE(client.closed());
}

TEST(SmtpProtocolTest, EnforcedAuthRefusesMailCommandsOnly)
{
    SmtpProtocolConfig config = fullConfig();
    config.auth.add(net::Netmask(net::IpAddress("127.0.0.0"), 8), AUTH_MODE_ENFORCED);
    config.maxInvalidCommands = 100;
    TestServer server(options(config));
    TestClient client(server.address());
    client.reply();
    EXPECT_EQ("250 mx.test.example", client.command("HELO client.example"));
    EXPECT_EQ("250", client.command("EHLO client.example").substr(0, 3));
    EXPECT_EQ("250 OK", client.command("NOOP"));
    EXPECT_EQ("250 OK", client.command("RSET"));
    // The greetings, NOOP and RSET work before AUTH. Every other command, even HELP and unknown
    // ones, gets 530.
    for (const char* refused : {"MAIL FROM:<a@test.example>", "VRFY x", "HELP", "XCLIENT NAME=x", "BOGUS"})
        EXPECT_EQ("530 Authentication required", client.command(refused)) << refused;
    EXPECT_EQ("235 Authentication succeeded for u", client.command("AUTH PLAIN " + base64(std::string("\0u\0p", 4))));
    EXPECT_EQ("250 OK", client.command("MAIL FROM:<a@test.example>"));
    EXPECT_EQ("221 Bye", client.command("QUIT"));
}

TEST(SmtpProtocolTest, StartTlsRestartsTheSessionAndDropsBufferedPlaintext)
{
    SmtpProtocolConfig config = fullConfig();
    config.auth.add(net::Netmask(net::IpAddress("127.0.0.0"), 8), AUTH_MODE_ENFORCED);
    TestServer::Options o = options(config);
    o.tls = serverTls();
    TestServer server(o);
    TestClient client(server.address());
    client.reply();
    client.command("EHLO client.example");
    EXPECT_EQ("235 Authentication succeeded for u", client.command("AUTH PLAIN " + base64(std::string("\0u\0p", 4))));
    // Plaintext sent after STARTTLS must not reach the TLS session.
    client.send("STARTTLS\r\nMAIL FROM:<evil@test.example>\r\n");
    EXPECT_EQ("220 Ready to start TLS", client.reply());
    // The handshake runs on the same connection; the MAIL FROM sent in plaintext after STARTTLS
    // must already be gone.
    client.startTls();
    // The greeting and the authentication before TLS are forgotten.
    EXPECT_EQ("530 Authentication required", client.command("AUTH PLAIN"));
    EXPECT_EQ("530 Authentication required", client.command("MAIL FROM:<a@test.example>"));
    // Inside TLS the EHLO reply no longer offers STARTTLS but still offers AUTH.
    const std::string ehlo = client.command("EHLO client.example");
    EXPECT_EQ(std::string::npos, ehlo.find("STARTTLS")) << ehlo;
    EXPECT_NE(std::string::npos, ehlo.find("AUTH PLAIN LOGIN")) << ehlo;
    EXPECT_EQ("530 Authentication required", client.command("MAIL FROM:<a@test.example>"));
    EXPECT_EQ("235 Authentication succeeded for u", client.command("AUTH PLAIN " + base64(std::string("\0u\0p", 4))));
    // STARTTLS inside TLS is an unknown command.
    EXPECT_EQ("500 Command not recognized", client.command("STARTTLS"));
    EXPECT_EQ("250 OK", client.command("MAIL FROM:<a@test.example>"));
    EXPECT_EQ("221 Bye", client.command("QUIT"));
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    // Only the MAIL FROM sent inside TLS, after the second AUTH, reached the listener; the
    // plaintext one was dropped.
    EXPECT_EQ((Lines{"mailfrom <a@test.example>"}), session->events("mailfrom"));
    EXPECT_EQ(1u, session->events("tls TLS").size());
}

TEST(SmtpProtocolTest, AuthOnlyAfterTlsWhenRequired)
{
    SmtpProtocolConfig config = fullConfig();
    config.auth.requireTls = true;
    TestServer::Options o = options(config);
    o.tls = serverTls();
    TestServer server(o);
    TestClient client(server.address());
    client.reply();
    const std::string before = client.command("EHLO client.example");
    // Before TLS the EHLO reply has no AUTH, and the AUTH command is unknown.
    EXPECT_EQ(std::string::npos, before.find("AUTH")) << before;
    EXPECT_EQ("500 Command not recognized", client.command("AUTH PLAIN"));
    EXPECT_EQ("220 Ready to start TLS", client.command("STARTTLS"));
    client.startTls();
    // TLS resets the session, so MAIL needs a new greeting.
    EXPECT_EQ("503 Send HELO/EHLO first", client.command("MAIL FROM:<a@test.example>"));
    const std::string after = client.command("EHLO client.example");
    ASSERT_GT(after.size(), 11u);
    // The final 11 characters, the last line of the EHLO reply, must be the AUTH entry.
    EXPECT_EQ("|AUTH PLAIN", after.substr(after.size() - 11)) << after;
    EXPECT_EQ("334 ", client.command("AUTH PLAIN"));
}

TEST(SmtpProtocolTest, FailedHandshakeRefusesEverythingButQuit)
{
    TestServer::Options o = options(fullConfig());
    o.tls = serverTls();
    TestServer server(o);
    TestClient client(server.address());
    client.reply();
    client.command("EHLO client.example");
    EXPECT_EQ("220 Ready to start TLS", client.command("STARTTLS"));
    // Not a TLS record; what the handshake left of it starts the next line.
    client.send("GARBAGE!");
    // After a failed handshake, every command but QUIT gets 554, and the connection stays open.
    EXPECT_EQ("554 Command refused due to lack of security", client.command("EHLO client.example"));
    EXPECT_EQ("554 Command refused due to lack of security", client.command("NOOP"));
    EXPECT_EQ("221 Bye", client.command("QUIT"));
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    // The listener saw the failure once, and it counts as no server error.
    EXPECT_EQ(1u, session->events("tls failed").size());
    EXPECT_EQ(0, server.errors());
}

TEST(SmtpProtocolTest, TlsOnConnect)
{
    SmtpProtocolConfig config = fullConfig();
    config.extensions.reset(EXTENSION_STARTTLS);
    config.tlsOnConnect = true;
    TestServer::Options o = options(config);
    o.tls = serverTls();
    TestServer server(o);
    // The second argument makes the client start TLS right after connecting, before the greeting.
    TestClient client(server.address(), true);
    EXPECT_EQ("220 mx.test.example ESMTP Sorvane 4.0.0", client.reply());
    const std::string ehlo = client.command("EHLO client.example");
    EXPECT_EQ(std::string::npos, ehlo.find("STARTTLS"));
    EXPECT_EQ("221 Bye", client.command("QUIT"));
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    EXPECT_EQ(1u, session->events("tls TLS").size());

    // STARTTLS and TLS on connect together build no engine.
    SmtpProtocolConfig both = config;
    both.extensions.set(EXTENSION_STARTTLS);
    TestServer::Options bad = options(both);
    TestServer refusing(bad);
    TestClient rejected(refusing.address());
    // The connection is closed without any reply.
    EXPECT_TRUE(rejected.closed());
    int errors = 0;
    // Polls up to 2000 times at 10 ms, about 20 s, until the server reports an error; exactly one
    // is expected.
    for (int i = 0; i < 2000 && errors == 0; ++i) {
        errors += refusing.errors();
        thread::Thread::sleep(base::Timeout(0.01));
    }
    EXPECT_EQ(1, errors);
}

TEST(SmtpProtocolTest, XclientRestartsTheSessionAndXforwardLastsOneTransaction)
{
    SmtpProtocolConfig config = fullConfig();
    config.maxInvalidCommands = 100;
    TestServer server(options(config));
    TestClient client(server.address());
    client.reply();
    // XCLIENT is unknown before a greeting and after HELO. Here it works after EHLO and AUTH.
    EXPECT_EQ("500 Command not recognized", client.command("XCLIENT ADDR=192.0.2.1"));
    client.command("HELO client.example");
    EXPECT_EQ("500 Command not recognized", client.command("XCLIENT ADDR=192.0.2.1"));
    client.command("EHLO client.example");
    EXPECT_EQ("235 Authentication succeeded for u", client.command("AUTH PLAIN " + base64(std::string("\0u\0p", 4))));
    EXPECT_EQ("501 Syntax error: invalid XCLIENT parameter: unknown protocol", client.command("XCLIENT PROTO=X"));
    // XCLIENT answers with a new 220 greeting and restarts the session, so MAIL, and even another
    // XCLIENT, need a new EHLO.
    EXPECT_EQ("220 mx.test.example ESMTP Sorvane", client.command("XCLIENT ADDR=192.0.2.1 HELO=upstream.example"));
    EXPECT_EQ("503 Send HELO/EHLO first", client.command("MAIL FROM:<a@test.example>"));
    EXPECT_EQ("503 Send HELO/EHLO first", client.command("XCLIENT NAME=again.example"));
    client.command("EHLO client.example");
    // AUTH is asked for again after XCLIENT.
    EXPECT_EQ("334 ", client.command("AUTH PLAIN"));
    EXPECT_EQ("501 Authentication cancelled", client.command("*"));
    // XFORWARD before a transaction is accepted and recorded; during one it is refused.
    EXPECT_EQ("250 OK", client.command("XFORWARD NAME=origin.example"));
    envelope(client);
    EXPECT_EQ("503 Mail transaction in progress", client.command("XFORWARD NAME=late.example"));
    EXPECT_EQ("221 Bye", client.command("QUIT"));
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    EXPECT_EQ((Lines{"xclient addr=192.0.2.1 helo=upstream.example"}), session->events("xclient"));
    EXPECT_EQ((Lines{"xforward name=origin.example"}), session->events("xforward"));
}

TEST(SmtpProtocolTest, ShutdownAnswers421WithTheDomain)
{
    TestServer server(options(fullConfig()));
    TestClient client(server.address());
    client.reply();
    client.command("EHLO client.example");
    base::SharedPtr<RecordingListener> session = server.session(0);
    // The open session gets 421 with the domain, then the connection closes and the listener sees
    // the disconnect.
    EXPECT_TRUE(server.stop());
    EXPECT_EQ("421 mx.test.example Service not available, closing transmission channel", client.reply());
    EXPECT_TRUE(client.closed());
    EXPECT_TRUE(session->waitForDisconnect());
}

TEST(SmtpProtocolTest, CommandAndSessionTimeouts)
{
    SmtpProtocolConfig config = fullConfig();
    config.commandTimeout = 0.5;
    TestServer server(options(config));
    TestClient client(server.address());
    client.reply();
    // A client that stays silent after the greeting gets 421 once the 0.5 s command time-out
    // passes, and is disconnected.
    EXPECT_EQ("421 Command timeout exceeded", client.reply());
    EXPECT_TRUE(client.closed());

    // A deadline passes in the middle of the message too.
    TestClient sending(server.address());
    sending.reply();
    envelope(sending);
    sending.command("DATA");
    // One header line and then silence: the time-out inside DATA also gives 421, and the listener
    // gets abortdata.
    sending.send("Subject: slow\r\n");
    EXPECT_EQ("421 Command timeout exceeded", sending.reply());
    base::SharedPtr<RecordingListener> session = server.session(1);
    ASSERT_TRUE(session->waitForDisconnect());
    EXPECT_EQ(1u, session->events("abortdata").size());

    SmtpProtocolConfig sessionConfig = fullConfig();
    // A NOOP right away works. After 0.7 s the 0.5 s session limit has passed, so the next command
    // is answered 421 and the connection closes.
    sessionConfig.sessionTimeout = 0.5;
    TestServer limited(options(sessionConfig));
    TestClient old(limited.address());
    old.reply();
    EXPECT_EQ("250 OK", old.command("NOOP"));
    thread::Thread::sleep(base::Timeout(0.7));
    EXPECT_EQ("421 Session timeout exceeded", old.command("NOOP"));
    EXPECT_TRUE(old.closed());
}

TEST(SmtpProtocolTest, ListenerExceptionEndsTheSessionWith451)
{
    TestServer::Options o = options(fullConfig());
    o.verdict = [](const std::string& event, SmtpResponse&) -> unsigned int {
        // A debug::Exception from the mailfrom verdict gives the client 451 and closes the
        // connection; the exception event carries its message.
        if (event == "mailfrom")
            throw debug::Exception("policy store unreachable", __FILE__, __LINE__);
        return 0;
    };
    TestServer server(o);
    TestClient client(server.address());
    client.reply();
    client.command("EHLO client.example");
    EXPECT_EQ("451 Requested action aborted: error in processing", client.command("MAIL FROM:<a@test.example>"));
    EXPECT_TRUE(client.closed());
    base::SharedPtr<RecordingListener> session = server.session(0);
    ASSERT_TRUE(session->waitForDisconnect());
    EXPECT_EQ((Lines{"exception policy store unreachable"}), session->events("exception"));
}

TEST(SmtpProtocolTest, ListenerVerdictsDecideAndCanClose)
{
    TestServer::Options o = options(fullConfig());
    // At endofdata the listener's own reply would replace 250 OK. At data, verdict 2 sends its 554
    // and closes the connection.
    o.verdict = [](const std::string& event, SmtpResponse& response) -> unsigned int {
        if (event == "endofdata") {
            response.setReply(250, "queued as 42");
            return 0;
        }
        if (event == "data") {
            response.setReply(554, "go away");
            return 2;
        }
        return 0;
    };
    TestServer server(o);
    TestClient client(server.address());
    client.reply();
    envelope(client);
    EXPECT_EQ("554 go away", client.command("DATA"));
    EXPECT_TRUE(client.closed());
}

// A refusal without a reply of its own never reaches the client as the
// 250 or 354 that stood before the event.
TEST(SmtpProtocolTest, RefusalsWithoutAReplyGetTheLocalError)
{
    // One server per refused event, and each branch stops at the refused step.
    for (const std::string refused : {"mailfrom", "rcpt", "data", "endofdata"}) {
        SCOPED_TRACE(refused);
        TestServer::Options o = options(fullConfig());
        o.verdict = [refused](const std::string& event, SmtpResponse&) -> unsigned int {
            // Verdict 1 with no reply set.
            return event == refused ? 1 : 0;
        };
        TestServer server(o);
        TestClient client(server.address());
        client.reply();
        client.command("EHLO client.example");
        const std::string localError = "451 Requested action aborted: error in processing";
        const std::string mail = client.command("MAIL FROM:<a@example.org>");
        if (refused == "mailfrom") {
            EXPECT_EQ(localError, mail);
            // Nothing was taken: the transaction has not begun.
            EXPECT_EQ("503 Need MAIL command", client.command("RCPT TO:<b@example.org>"));
            continue;
        }
        const std::string rcpt = client.command("RCPT TO:<b@example.org>");
        if (refused == "rcpt") {
            EXPECT_EQ(localError, rcpt);
            // The refused recipient leaves none accepted, so DATA still needs RCPT.
            EXPECT_EQ("503 Need RCPT command", client.command("DATA"));
            continue;
        }
        const std::string data = client.command("DATA");
        if (refused == "data") {
            EXPECT_EQ(localError, data);
            continue;
        }
        EXPECT_EQ("354 End data with <CR><LF>.<CR><LF>", data);
        // A refusal at endofdata turns the final reply into 451, and the session still accepts
        // QUIT.
        EXPECT_EQ(localError, client.command("Subject: x\r\n\r\nbody\r\n."));
        EXPECT_EQ("221 Bye", client.command("QUIT"));
    }
}

// However clients end their sessions, the server counts no error: the
// daemon rebuilds itself after a number of them.
TEST(SmtpProtocolTest, ClientFailuresAreNoServerErrors)
{
    SmtpProtocolConfig config = fullConfig();
    // A short command time-out lets the silent client below be dropped quickly.
    config.commandTimeout = 0.5;
    TestServer::Options o = options(config);
    o.tls = serverTls();
    TestServer server(o);
    {
        // This client goes out of scope in the middle of DATA.
        TestClient gone(server.address());
        gone.reply();
        envelope(gone);
        gone.command("DATA");
        gone.send("Subject: cut\r\n");
    }
    {
        TestClient silent(server.address());
        silent.reply();
        EXPECT_EQ("421 Command timeout exceeded", silent.reply());
    }
    {
        TestClient tls(server.address());
        tls.reply();
        tls.command("EHLO client.example");
        tls.command("STARTTLS");
        // 300 bytes of one repeated value after STARTTLS, then the client goes away.
        tls.send(std::string(300, '\x16'));
    }
    for (std::size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(server.session(i)->waitForDisconnect());
    EXPECT_TRUE(server.session(0)->events("abortdata").empty());
    // None of the three endings counts as a server error.
    EXPECT_EQ(0, server.errors());
}
