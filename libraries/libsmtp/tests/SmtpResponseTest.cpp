/*
 * Tests SmtpResponse in both directions. Replies are written to a string through OutputStream and
 * read from memory through InputStream. The tests cover %(name) templates filled from bindings,
 * the literal state of replies that were read, the accepted code range and reply types, and the
 * line and reply size limits. The helper written turns a response into its wire text. The helper
 * read turns an outcome into one compact string, code and lines or exception, plus whatever input
 * is left unread. This keeps each case a single comparison.
 */
#include "libsmtp/SmtpResponse.h"

#include "libdebug/Exception.h"
#include "libdebug/tests/MessageOf.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

using namespace tamrix;
using namespace tamrix::smtp;
using tamrix::debug::test::messageOf;

namespace {

std::string written(const SmtpResponse& response)
{
    std::string text;
    io::StringDevice device(text, io::OPEN_WRITE);
    io::OutputStream stream(device);
    stream << response;
    return text;
}

// Reads one reply; the outcome is "<code>|<line>|<line>..." or
// "<class>: <message>", followed by what is left unread after " / ".
std::string read(const std::string& input, SmtpResponse& response)
{
    io::MemoryDevice device(input);
    io::InputStream stream(device);
    std::string outcome;
    try {
        stream >> response;
        outcome = std::to_string(response.code());
        for (const std::string& line : response.lines())
            outcome += "|" + line;
    } catch (const io::SizeExceeded& e) {
        outcome = "SizeExceeded: " + e.message();
    } catch (const io::MatchFailed& e) {
        outcome = "MatchFailed: " + e.message();
    } catch (const io::ParseFailed& e) {
        outcome = "ParseFailed: " + e.message();
    } catch (const io::IoException& e) {
        outcome = "IoException: " + e.message();
    } catch (const debug::Exception& e) {
        outcome = "Exception: " + e.message();
    }
    // Drains the stream until get() returns a negative value at the end of input, to show where
    // the reader stopped. For example, "250-a\r\n251 b\r\nNEXT" leaves "NEXT".
    std::string rest;
    for (int c; (c = stream.get()) >= 0;)
        rest.push_back(static_cast<char>(c));
    if (!rest.empty())
        outcome += " / " + rest;
    return outcome;
}

// Reads into a freshly built response, for cases that do not care about earlier state.
std::string read(const std::string& input)
{
    SmtpResponse response;
    return read(input, response);
}

} // namespace

TEST(SmtpResponseTest, NewAndClearedResponses)
{
    SmtpResponse response;
    // A new response is 250 with the text "OK", which clear() restores below.
    EXPECT_EQ(response.code(), 250u);
    EXPECT_EQ(response.type(), SmtpResponse::PositiveCompletion);
    EXPECT_EQ(written(response), "250 OK\r\n");

    // %(domain) is filled at write time, so a binding set after setReply still takes effect.
    // clear() drops both the reply and the bindings.
    response.setReply(421, "%(domain) closing");
    response.bindings().set("domain", "mx.example");
    EXPECT_EQ(written(response), "421 mx.example closing\r\n");
    response.clear();
    EXPECT_EQ(written(response), "250 OK\r\n");
    EXPECT_TRUE(response.bindings().empty());
}

TEST(SmtpResponseTest, SetReplyCutsTextIntoLines)
{
    // LF and CRLF both split lines. A trailing newline gives an empty last line ("250 "). A lone
    // CR is dropped, so "a\rb" becomes "ab".
    const struct {
        std::string text;
        std::string wire;
    } cases[] = {
        {"first\nsecond", "250-first\r\n250 second\r\n"},
        {"first\r\nsecond", "250-first\r\n250 second\r\n"},
        {"a\n", "250-a\r\n250 \r\n"},
        {"", "250 \r\n"},
        {"a\rb", "250 ab\r\n"},
    };
    for (const auto& c : cases) {
        SmtpResponse response;
        response.setReply(250, c.text);
        EXPECT_EQ(written(response), c.wire) << c.text;
    }

    SmtpResponse response;
    // In the list form each element stays one line. Only its CR and LF characters are removed:
    // "x\r\ny" becomes "xy" and "z\n" becomes "z".
    response.setReply(252, std::list<std::string>{"x\r\ny", "z\n"});
    EXPECT_EQ(response.lines(), (std::list<std::string>{"xy", "z"}));
    response.setReply(554, std::list<std::string>());
    // With no lines at all, the code is written alone, without a trailing space.
    EXPECT_EQ(written(response), "554\r\n");
}

TEST(SmtpResponseTest, CodeRangeAndTypes)
{
    SmtpResponse response;
    response.bindings().set("kept", "yes");
    // 100 and 599 are the accepted bounds. Codes outside them throw, and the reply and bindings
    // set before stay as they were.
    response.setReply(100, "low");
    response.setReply(599, "high");
    for (unsigned int bad : {0u, 99u, 600u, 1000u}) {
        EXPECT_EQ(messageOf([&] { response.setReply(bad, "x"); }), "Invalid smtp response code");
        EXPECT_EQ(messageOf([&] { response.setReply(bad, std::list<std::string>{"x"}); }),
                  "Invalid smtp response code");
    }
    EXPECT_EQ(written(response), "599 high\r\n");
    EXPECT_EQ(response.bindings().get("kept"), "yes");

    const struct {
        unsigned int code;
        SmtpResponse::Type type;
    } types[] = {{199, SmtpResponse::PositivePreliminary},
                 {250, SmtpResponse::PositiveCompletion},
                 {354, SmtpResponse::PositiveIntermediate},
                 {421, SmtpResponse::TransientNegative},
                 {550, SmtpResponse::PermanentNegative}};
    for (const auto& t : types) {
        response.setReply(t.code, "x");
        EXPECT_EQ(response.type(), t.type) << t.code;
    }
}

TEST(SmtpResponseTest, BindingsFillTemplates)
{
    SmtpResponse response;
    // %% writes one %. An unbound %(unbound) is left as typed. The bound value "x\ny" splits into
    // two wire lines, while message() joins template lines with CRLF but keeps the value's own LF.
    response.setReply(550, "mailbox %(name) full\n100%% sure, %(unbound) stays");
    response.bindings().set("name", "x\ny");
    EXPECT_EQ(written(response), "550-mailbox x\r\n550-y full\r\n550 100% sure, %(unbound) stays\r\n");
    EXPECT_EQ(response.message(), "mailbox x\ny full\r\n100% sure, %(unbound) stays");

    // A malformed template fails and writes nothing.
    response.setReply(550, "fine\n100% full");
    EXPECT_THROW(response.message(), debug::InvalidArgumentException);
    EXPECT_THROW(written(response), debug::InvalidArgumentException);
    std::string text;
    {
        io::StringDevice device(text, io::OPEN_WRITE);
        io::OutputStream stream(device);
        EXPECT_THROW(stream << response, debug::InvalidArgumentException);
    }
    EXPECT_EQ(text, "");
}

TEST(SmtpResponseTest, ReadsReplies)
{
    // Each case shows one reading rule. The code of the last line is the one kept (251). Any
    // character may follow the code ("250x"), a leading zero is accepted, and a bare LF or CR also
    // ends a line. Reading stops right after the final line, and an out-of-range code fails only
    // after its whole line was read.
    const struct {
        std::string input;
        std::string expected;
    } cases[] = {
        {"250-first\r\n250 second\r\n", "250|first|second"},
        {"250-a\r\n251 b\r\nNEXT", "251|a|b / NEXT"},
        {"250\r\n", "250|"},
        {"250\n", "250|"},
        {"250 \r\n", "250|"},
        {"250-a\r\n250\r\n", "250|a|"},
        {"250-a\n250 b\r250 c\r\n", "250|a|b / 250 c\r\n"},
        {"250xfirst\n250 second\n", "250|first|second"},
        {"0250 ok\r\n", "250|ok"},
        {"abc\r\n", "MatchFailed: Number expected / abc\r\n"},
        {"250-a\r\nxyz\r\n", "MatchFailed: Number expected / xyz\r\n"},
        {"99999999999 x\r\n", "ParseFailed: Number overflow / 9 x\r\n"},
        {"700 x\r\n", "Exception: Invalid smtp response code"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read(c.input), c.expected) << c.input;
}

// A connection cut anywhere before the line end of the last line: inside
// the code, after it, inside the text, between a CR and its LF, or before
// the last line of a multi-line reply.
TEST(SmtpResponseTest, AReplyCutByTheEndOfInputIsAConnectionFailure)
{
    // Every input ends before the terminator of its last line. The response was set to 421
    // beforehand to show that a cut read leaves it unchanged.
    for (const std::string input : {"", "2", "25", "250", "250 ", "250 qu", "250 queued\r", "250\r", "220-mx\r\n",
                                    "220-mx\r\n2", "220-mx\r\n220", "220-mx\r\n220 ready", "220-mx\n220-a\r"}) {
        SmtpResponse response;
        response.setReply(421, "before");
        EXPECT_EQ(read(input, response), "IoException: Premature EOF") << input;
        EXPECT_EQ(written(response), "421 before\r\n") << input;
    }
}

TEST(SmtpResponseTest, FailedReadsLeaveTheResponse)
{
    SmtpResponse response;
    response.setReply(421, "before");
    response.bindings().set("x", "y");
    // A malformed line in the middle of a reply fails the read and keeps the earlier reply.
    read("250-a\r\nbad\r\n", response);
    EXPECT_EQ(written(response), "421 before\r\n");

    // A complete reply with a bad code leaves a new response.
    read("700 x\r\n", response);
    EXPECT_EQ(written(response), "250 OK\r\n");
    EXPECT_TRUE(response.bindings().empty());
}

TEST(SmtpResponseTest, ReadTextIsKeptLiterally)
{
    SmtpResponse response;
    // A reply that was read is marked literal, so its % is plain text rather than template syntax.
    ASSERT_EQ(read("552 Mailbox 100% full\r\n", response), "552|Mailbox 100% full");
    EXPECT_TRUE(response.literal());
    EXPECT_EQ(response.message(), "Mailbox 100% full");
    EXPECT_EQ(written(response), "552 Mailbox 100% full\r\n");

    read("550-%(peer) refused\r\n550 %%(x) %\r\n", response);
    // For a literal response, bindings are ignored when writing and by message().
    response.bindings().set("peer", "192.0.2.1");
    EXPECT_EQ(response.message(), "%(peer) refused\r\n%%(x) %");
    EXPECT_EQ(written(response), "550-%(peer) refused\r\n550 %%(x) %\r\n");

    // A copy stays literal; a reply set afterwards is a template again.
    const SmtpResponse copy(response);
    EXPECT_EQ(copy.message(), "%(peer) refused\r\n%%(x) %");
    // setReply clears the literal state, and the earlier "peer" binding now fills the template.
    response.setReply(250, "%(peer)");
    EXPECT_FALSE(response.literal());
    EXPECT_EQ(response.message(), "192.0.2.1");
}

TEST(SmtpResponseTest, ReadingIsBounded)
{
    const std::string code = "250 ";
    // fits is exactly MAX_LINE_LENGTH characters before the CRLF, code included. One more
    // character exceeds the limit, and the reader stops with "\r\n" still unread.
    const std::string fits = code + std::string(SmtpResponse::MAX_LINE_LENGTH - code.size(), 'x');
    SmtpResponse response;
    EXPECT_EQ(read(fits + "\r\n", response), "250|" + fits.substr(code.size()));
    EXPECT_EQ(read(fits + "x\r\n"), "SizeExceeded: Size limit exceeded: SMTP reply line / \r\n");
    // The limit applies per line: an overlong continuation line fails and leaves the rest of the
    // reply unread.
    EXPECT_EQ(read("250-" + fits.substr(4) + "x\r\n250 ok\r\n"),
              "SizeExceeded: Size limit exceeded: SMTP reply line / \r\n250 ok\r\n");
    // Input with no line end at all is cut by the same limit, even while the code digits are still
    // being read.
    EXPECT_EQ(read(std::string(5000, '0')),
              "SizeExceeded: Size limit exceeded: SMTP reply line / " + std::string(903, '0'));

    // MAX_LINES - 1 continuation lines plus a last line fit exactly. One more line fails with the
    // reply limit and leaves the final line unread.
    std::string many, lines = "250";
    for (std::size_t i = 1; i < SmtpResponse::MAX_LINES; ++i) {
        many += "250-line\r\n";
        lines += "|line";
    }
    EXPECT_EQ(read(many + "250 last\r\n"), lines + "|last");
    EXPECT_EQ(read(many + "250-more\r\n250 last\r\n"),
              "SizeExceeded: Size limit exceeded: SMTP reply / 250 last\r\n");
}

TEST(SmtpResponseTest, WrittenRepliesReadBack)
{
    SmtpResponse response;
    // A CRLF inside a bound value becomes a line break on the wire, so the output reads back as
    // three separate lines.
    response.setReply(250, "%(domain)\r\n%(extensions)");
    response.bindings().set("domain", "localhost");
    response.bindings().set("extensions", "HELP\r\nPIPELINING");
    const std::string wire = written(response);
    EXPECT_EQ(wire, "250-localhost\r\n250-HELP\r\n250 PIPELINING\r\n");
    SmtpResponse back;
    EXPECT_EQ(read(wire, back), "250|localhost|HELP|PIPELINING");
}

TEST(SmtpResponseTest, EndlEndsAndFlushesACommand)
{
    std::string text;
    io::StringDevice device(text, io::OPEN_WRITE);
    io::OutputStream stream(device);
    // smtp_endl adds CRLF and flushes, so text already holds the command while the stream is still
    // open.
    stream << "NOOP" << smtp_endl();
    EXPECT_EQ(text, "NOOP\r\n");
}
