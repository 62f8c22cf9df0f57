// The client's value types without a server: the EHLO profile, the text of
// a refused command, the DATA encoder (line ends, dot-stuffing, blocks of
// any size), the order of a command list and the SIZE estimate.
#include "libsmtp/SmtpClient.h"
#include "libsmtp/SmtpCommand.h"
#include "libsmtp/SmtpCommandFailed.h"
#include "libsmtp/SmtpDataEncoder.h"
#include "libsmtp/SmtpProfile.h"
#include "libsmtp/SmtpResponse.h"
#include "libsmtp/Xclient.h"

#include "libio/MemoryDevice.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"
#include "libnet/Socket.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libnet/posix/DefaultListenerFactory.h"
#include "libnet/Listener.h"
#include "libnet/IpAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::smtp;

namespace {

// Builds a response carrying the given code and lines through setReply; the tests use it both as
// an EHLO answer and as the refused reply inside an exception.
SmtpResponse reply(unsigned int code, const std::list<std::string>& lines)
{
    SmtpResponse response;
    response.setReply(code, lines);
    return response;
}

// Every profile test parses a 250 reply, and the first line takes the place of the greeting, which
// the cases below show never announces an extension.
SmtpProfile profileOf(const std::list<std::string>& lines)
{
    return parseSmtpProfile(reply(250, lines));
}

// The wire form of text written in the given pieces, and the count.
std::string encode(const std::vector<std::string>& pieces, std::uint64_t* count = nullptr)
{
    // The block ends the device, stream and encoder before wire is returned, and the explicit
    // flush inside it is what puts the written bytes into wire.
    std::string wire;
    {
        io::StringDevice device(wire, io::OpenMode(io::OPEN_WRITE));
        io::OutputStream out(device);
        SmtpDataEncoder encoder(out);
        std::uint64_t counted = 0;
        for (const std::string& piece : pieces)
            counted += encoder.write(piece.data(), piece.size());
        // endLine runs after all pieces, so text without a final line end still gets one and its
        // bytes join the sum: for "abc" the count is 3 + 2 = 5.
        counted += encoder.endLine();
        // The returns of write and endLine, summed by hand, must equal the encoder's own running
        // total.
        EXPECT_EQ(counted, encoder.counted());
        if (count != nullptr)
            *count = counted;
        out.flush();
    }
    return wire;
}

} // namespace

TEST(SmtpProfileTest, KeywordLinesAfterTheGreeting)
{
    // PIPELINING is listed but must not show up in the profile, while "SIZE 1000" sets both the
    // SIZE flag and maxSize.
    const SmtpProfile p = profileOf({"mx.example", "PIPELINING", "SIZE 1000", "8BITMIME", "STARTTLS"});
    EXPECT_TRUE(p.extensions.isSet(EXTENSION_SIZE));
    EXPECT_TRUE(p.extensions.isSet(EXTENSION_8BITMIME));
    EXPECT_TRUE(p.extensions.isSet(EXTENSION_STARTTLS));
    EXPECT_FALSE(p.extensions.isSet(EXTENSION_PIPELINING));
    EXPECT_EQ(p.maxSize, 1000);

    // Keywords are matched without regard to case, and AUTH fills the mechanism set from the words
    // after it.
    const SmtpProfile q = profileOf({"mx", "size 100", "starttls", "auth login plain", "XCLIENT NAME ADDR LOGIN",
                                     "XFORWARD NAME SOURCE", "DSN"});
    EXPECT_EQ(q.maxSize, 100);
    EXPECT_TRUE(q.extensions.isSet(EXTENSION_STARTTLS));
    EXPECT_TRUE(q.extensions.isSet(EXTENSION_AUTH));
    EXPECT_TRUE(q.authMechanisms.isSet(SASL_LOGIN));
    EXPECT_TRUE(q.authMechanisms.isSet(SASL_PLAIN));
    // Only NAME and ADDR land in the attribute set; the LOGIN word on the same XCLIENT line is not
    // among them.
    EXPECT_EQ(q.xclientAttributes, Xclient::NAME | Xclient::ADDR);
    EXPECT_TRUE(q.extensions.isSet(EXTENSION_XCLIENT));
    EXPECT_EQ(q.xforwardAttributes, Xforward::NAME | Xforward::SOURCE);
    EXPECT_TRUE(q.extensions.isSet(EXTENSION_DSN));
}

TEST(SmtpProfileTest, OnlyWholeKeywordsAfterTheGreetingCount)
{
    // A relay whose name begins with a keyword announces nothing by it.
    EXPECT_EQ(profileOf({"starttls.example ESMTP"}), SmtpProfile());
    EXPECT_EQ(profileOf({"dsn.example", "8bitmime-relay"}), SmtpProfile());
    // A keyword with characters glued on, an "=" instead of a space, or SIZE with no value sets
    // nothing, so the profile equals a default one.
    EXPECT_EQ(profileOf({"mx", "STARTTLSFOO", "DSNX", "AUTH=LOGIN", "SIZE", "XCLIENTNAME"}), SmtpProfile());
    // An empty reply gives the default profile.
    EXPECT_EQ(profileOf({}), SmtpProfile());
}

TEST(SmtpProfileTest, UnreadableValuesSkipTheirLine)
{
    // Each case gives the lines, whether the SIZE flag must be set, and the maxSize expected.
    struct Case {
        std::list<std::string> lines;
        bool size;
        std::int64_t maxSize;
    } cases[] = {
        {{"mx", "SIZE x"}, false, 0},
        {{"mx", "SIZE 10 20"}, false, 0},
        {{"mx", "SIZE  100"}, false, 0},
        {{"mx", "SIZE 99999999999999999999"}, false, 0},
        {{"mx", "SIZE -1"}, true, -1},
        {{"mx", "SIZE 0"}, true, 0},
        {{"mx", "SIZE 5", "SIZE 7"}, true, 7},
        {{"mx", "SIZE 5", "SIZE x"}, true, 5},
    };
    // A value that is not one plain integer, such as extra words, two spaces or a number too
    // large, makes the whole SIZE line count for nothing. "-1" and "0" are taken, a later good
    // line replaces an earlier one, and a later bad line keeps the earlier value 5.
    for (const Case& c : cases) {
        const SmtpProfile p = profileOf(c.lines);
        // The last line is streamed as the failure message so a failing case can be told apart.
        EXPECT_EQ(p.extensions.isSet(EXTENSION_SIZE), c.size) << c.lines.back();
        EXPECT_EQ(p.maxSize, c.maxSize) << c.lines.back();
    }
    // "AUTH " with nothing after it still sets the AUTH flag, and the unknown FOO is ignored while
    // LOGIN counts.
    const SmtpProfile auth = profileOf({"mx", "AUTH ", "AUTH LOGIN FOO"});
    EXPECT_TRUE(auth.extensions.isSet(EXTENSION_AUTH));
    EXPECT_TRUE(auth.authMechanisms.isSet(SASL_LOGIN));
    EXPECT_FALSE(auth.authMechanisms.isSet(SASL_PLAIN));
}

TEST(SmtpCommandFailedTest, MessageShowsCommandReplyAndCode)
{
    // The text has the form command, reply text, then the code in parentheses.
    EXPECT_STREQ(SmtpCommandFailed("MAIL FROM", reply(550, {"5.1.0 Sender rejected"}), __FILE__, __LINE__).what(),
                 "SMTP command MAIL FROM failed: 5.1.0 Sender rejected (550)");
    // An empty reply leaves nothing between "failed: " and the code, so two spaces meet there.
    EXPECT_STREQ(SmtpCommandFailed("X", reply(250, {}), __FILE__, __LINE__).what(), "SMTP command X failed:  (250)");
    // Tabs and runs of spaces shrink to one space, both ends are trimmed, lines are joined by one
    // space, and "%(x)" passes through as written.
    EXPECT_STREQ(SmtpCommandFailed("", reply(451, {"  a\tb ", "c  %(x) "}), __FILE__, __LINE__).what(),
                 "SMTP command  failed: a b c %(x) (451)");

    SmtpResponse response = reply(421, {"4.3.2 going down"});
    const SmtpCommandFailed failure("RSET", response, __FILE__, __LINE__);
    // Changing the caller's response after construction must not reach the exception: the checks
    // below still see 421 and the first line.
    response.setReply(250, "changed");
    EXPECT_EQ(failure.command(), "RSET");
    EXPECT_EQ(failure.response().code(), 421u);
    EXPECT_EQ(failure.response().lines().front(), "4.3.2 going down");
}

TEST(SmtpDataEncoderTest, LineEndsAndDotStuffing)
{
    // Each case pairs the text given to the encoder with the bytes it must write.
    struct Case {
        std::string text;
        std::string wire;
    } cases[] = {
        {"", ""},
        {".", "..\r\n"},
        {".x", "..x\r\n"},
        {"\r\n", "\r\n"},
        {"a\r\nb\nc", "a\r\nb\r\nc\r\n"},
        {"a\rb\n", "a\r\nb\r\n"},
        {"a\n.\nb", "a\r\n..\r\nb\r\n"},
        // The published smuggling variants: every "." after a line end of
        // any kind is doubled, so none of them can end the data.
        {"x\n.\n", "x\r\n..\r\n"},
        {"x\n.\r\n", "x\r\n..\r\n"},
        {"x\r.\r", "x\r\n..\r\n"},
        {"x\r\n.\n", "x\r\n..\r\n"},
        {"x\r\n.\r", "x\r\n..\r\n"},
        {"x\r.\r\n", "x\r\n..\r\n"},
        {"x\n.\r", "x\r\n..\r\n"},
        {"x\r\n\r\n.\r\n", "x\r\n\r\n..\r\n"},
        {"a.b\r\n..\r\n", "a.b\r\n...\r\n"},
        {std::string("n\0l\n", 4), std::string("n\0l\r\n", 5)},
    };
    for (const Case& c : cases) {
        // Each text is first written in one piece; the loop after it repeats the case one byte per
        // write.
        EXPECT_EQ(encode({c.text}), c.wire) << "text: " << c.text;
        // The same text cut after every byte gives the same wire form.
        std::vector<std::string> bytes;
        for (char ch : c.text)
            bytes.push_back(std::string(1, ch));
        // One byte per write shows the encoder keeps its state across calls, for example a CR at
        // the end of one write and the LF that starts the next still make one line end.
        EXPECT_EQ(encode(bytes), c.wire) << "byte by byte: " << c.text;
    }
}

TEST(SmtpDataEncoderTest, CountsLeaveOutTheDoubledDots)
{
    std::uint64_t count = 0;
    encode({".\n", ".x\r\n", "\n"}, &count);
    // ".", CR LF; ".x", CR LF; CR LF: the stuffed dots are not counted.
    EXPECT_EQ(count, 3u + 4u + 2u);
    // "abc" counts its three bytes plus the CR LF that endLine adds: 5.
    encode({"abc"}, &count);
    EXPECT_EQ(count, 5u);
    // A trailing lone CR is completed to CR LF and counts the same 5, so no second line end is
    // added after it.
    encode({"abc\r"}, &count);
    EXPECT_EQ(count, 5u);
}

TEST(SmtpCommandsTest, RunInPriorityOrderThenInsertionOrder)
{
    std::vector<int> order;
    // Step only appends its id to the shared vector when executed; it does not use the client.
    struct Step : SmtpCommand {
        Step(std::vector<int>& o, int i) : order(o), id(i) {}
        void execute(SmtpClient&) override { order.push_back(id); }
        std::vector<int>& order;
        int id;
    };
    SmtpCommands commands;
    // Lower priority values run first and equal values keep the order of adding: -1, 0, then the
    // two 5s in the order 1 then 3, giving 2, 4, 1, 3.
    commands.add(base::make_shared<Step>(order, 1), 5);
    commands.add(base::make_shared<Step>(order, 2), -1);
    commands.add(base::make_shared<Step>(order, 3), 5);
    commands.add(base::make_shared<Step>(order, 4), 0);
    // A client on a loopback connection whose other end only greeted.
    base::SharedPtr<net::Listener> listener =
        net::DefaultListenerFactory::instance().listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0), 1);
    // The client side connects to the port the listener actually got, and accept gives the server
    // side.
    base::SharedPtr<net::Socket> socket = net::DefaultSocketFactory::instance().open(listener->localAddress());
    base::SharedPtr<net::Socket> server = listener->accept();
    // 8 is the length of "220 ok\r\n", sent before the client is built.
    server->send("220 ok\r\n", 8);
    SmtpClient client(socket, SmtpClientConfig());
    commands.execute(client);
    EXPECT_EQ(order, (std::vector<int>{2, 4, 1, 3}));
}

TEST(SmtpCommandsTest, MessageSizeAddsATenthAndRewinds)
{
    // Expected size plus a tenth by integer division: 0 gives 0, 9 gives 9 because 9 / 10 is 0,
    // and 1000 gives 1100.
    for (std::size_t size : {0u, 9u, 1000u}) {
        const std::string text(size, 'x');
        io::MemoryDevice device(text);
        // The position is moved to the middle first, so the tell() check below shows messageSize
        // leaves the device at the start, not where it was.
        device.seek(static_cast<std::int64_t>(size / 2), io::FROM_BEGIN);
        EXPECT_EQ(messageSize(device), static_cast<std::int64_t>(size + size / 10));
        EXPECT_EQ(device.tell(), 0);
    }
}

TEST(SmtpCommandsTest, RcpttoNeedsAddresses)
{
    const Rcptto::Addresses none;
    // An empty address list must make the Rcptto constructor fail an assertion.
    EXPECT_THROW(Rcptto{none}, debug::AssertionFailed);
}
