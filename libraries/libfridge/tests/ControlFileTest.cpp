/*
 * Checks the fridge control file format. An envelope and a wake time are written as one "key
 * value" line each through out::fridge_control and read back through in::fridge_control via
 * io::parse. The tests pin the exact written text and round-trip every state of the XCLIENT and
 * XFORWARD parameters. They also probe how the reader treats line endings, blanks, unknown or
 * repeated keys and malformed values.
 */
#include "libfridge/ControlFile.h"

#include "libdebug/Exception.h"
#include "libio/InputShim.h"
#include "libio/IoException.h"
#include "libio/StringStream.h"
#include "libsmtp/SmtpEnvelope.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::fridge;

namespace {

// Formats into an in-memory stream and returns the whole text, so tests can compare it byte for
// byte or feed it back to readControl.
std::string printControl(const smtp::SmtpEnvelope& envelope, const base::Timestamp& wakeTime)
{
    io::StringStream text;
    text.stream() << out::fridge_control(envelope, wakeTime);
    return text.str();
}

// Fills envelope and wakeTime from text; malformed input comes out of io::parse as an exception.
void readControl(const std::string& text, smtp::SmtpEnvelope& envelope, base::Timestamp& wakeTime)
{
    io::parse(text, in::fridge_control(envelope, wakeTime));
}

// The numbers test the written ranges: the message number is above the signed 32-bit maximum but
// within the unsigned one, the size needs more than 32 bits, and received has a fraction that the
// file drops. Recipients go in as b then a to show that they are written in set order.
smtp::SmtpEnvelope baseEnvelope()
{
    smtp::SmtpEnvelope e;
    e.connectionId = "c0ffee";
    e.messageNumber = 4000000000u;
    e.messageSize = 123456789012;
    e.received = base::Timestamp(1700000000.75);
    e.peer = net::SocketAddress("192.0.2.7:2525");
    e.helo = "mx.example.org";
    e.mailfrom = net::EmailAddress("sender@example.org");
    e.recipients.insert(net::EmailAddress("b@example.net"));
    e.recipients.insert(net::EmailAddress("a@example.net"));
    e.invalidRecipients = 3;
    return e;
}

} // namespace

// Parameters left in their none state write no line, so only the three set here appear. A
// parameter line starts with a state number, followed by the value when one is set (xforwardSource
// 0 1). Times are cut, not rounded: 1700000000.75 gives 1700000000 and 1700000600.9 gives
// 1700000600.
TEST(ControlFileTest, PrintsTheFieldsInOrder)
{
    smtp::SmtpEnvelope e = baseEnvelope();
    e.xclient.name.set(smtp::XclientHostName(base::nothing_type()));
    e.xforward.addr.setUnavailable();
    e.xforward.source.set(smtp::XFORWARD_REMOTE);
    EXPECT_EQ("connection-id c0ffee\n"
              "message-number 4000000000\n"
              "message-size 123456789012\n"
              "received 1700000000\n"
              "senderAddress 192.0.2.7:2525\n"
              "client mx.example.org\n"
              "mail-from sender@example.org\n"
              "rcpt-to a@example.net\n"
              "rcpt-to b@example.net\n"
              "invalid-recipients 3\n"
              "xclientName 1\n"
              "xforwardAddr 1\n"
              "xforwardSource 0 1\n"
              "wakeTime 1700000600\n",
              printControl(e, base::Timestamp(1700000600.9)));
}

// Every X-parameter state survives a write and a read; the times lose their
// fractions and nothing else changes.
TEST(ControlFileTest, RoundTripsEveryParameterState)
{
    struct Case {
        const char* name;
        std::function<void(smtp::SmtpEnvelope&)> change;
    };
    const std::vector<Case> cases = {
        {"plain", [](smtp::SmtpEnvelope&) {}},
        {"null sender and no ids",
         [](smtp::SmtpEnvelope& e) {
             e.mailfrom.clear();
             e.connectionId.clear();
             e.helo.clear();
         }},
        {"xclient set",
         [](smtp::SmtpEnvelope& e) {
             e.xclient.name.set(smtp::XclientHostName("9lives.example.org"));
             e.xclient.addr.set(net::IpAddress("2001:db8::1"));
             e.xclient.port.set(65535);
             e.xclient.proto.set(smtp::XCLIENT_ESMTP);
             // Inner blanks must survive the trip, so the reader cannot end a value at its first
             // blank.
             e.xclient.helo.set("helo name with blanks");
         }},
        {"xclient temporarily unavailable name", [](smtp::SmtpEnvelope& e) {
             e.xclient.name.set(smtp::XclientHostName(base::nothing_type()));
             e.xclient.proto.set(smtp::XCLIENT_SMTP);
         }},
        {"xclient unavailable",
         [](smtp::SmtpEnvelope& e) {
             // xclient proto is left alone here because writing refuses an unavailable proto, as
             // the next test shows.
             e.xclient.name.setUnavailable();
             e.xclient.addr.setUnavailable();
             e.xclient.port.setUnavailable();
             e.xclient.helo.setUnavailable();
         }},
        {"xforward set",
         [](smtp::SmtpEnvelope& e) {
             e.xforward.name.set("relay.example.org");
             e.xforward.addr.set(net::IpAddress("198.51.100.4"));
             e.xforward.port.set(25);
             e.xforward.proto.set("ESMTP");
             e.xforward.helo.set("relay");
             e.xforward.source.set(smtp::XFORWARD_LOCAL);
         }},
        {"xforward unavailable",
         [](smtp::SmtpEnvelope& e) {
             e.xforward.name.setUnavailable();
             e.xforward.addr.setUnavailable();
             e.xforward.port.setUnavailable();
             e.xforward.proto.setUnavailable();
             e.xforward.helo.setUnavailable();
             e.xforward.source.setUnavailable();
         }},
        // Text forms without "@" would not read back.
        {"addresses without a domain",
         [](smtp::SmtpEnvelope& e) {
             e.mailfrom = net::EmailAddress("user", "");
             // These are added to the base pair, so four rcpt-to lines must read back.
             e.recipients.insert(net::EmailAddress("Postmaster"));
             e.recipients.insert(net::EmailAddress("local", ""));
         }},
        // An empty value must not take the next line as its value.
        {"empty values",
         [](smtp::SmtpEnvelope& e) {
             e.xclient.helo.set("");
             e.xforward.name.set("");
             e.xforward.helo.set("");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the full base envelope and states only what it changes.
        smtp::SmtpEnvelope written = baseEnvelope();
        c.change(written);
        const std::string text = printControl(written, base::Timestamp(1700000600.5));

        smtp::SmtpEnvelope read;
        base::Timestamp wakeTime;
        ASSERT_NO_THROW(readControl(text, read, wakeTime)) << text;
        EXPECT_EQ(1700000600.0, wakeTime.seconds());
        EXPECT_EQ(1700000000.0, read.received.seconds());
        // Received comes back as 1700000000, not 1700000000.75; aligning the written copy first
        // lets one equality cover every other field.
        written.received = base::Timestamp(1700000000.0);
        EXPECT_EQ(written, read) << text;
    }
}

TEST(ControlFileTest, UnavailableXclientProtoIsRefused)
{
    smtp::SmtpEnvelope e = baseEnvelope();
    e.xclient.proto.setUnavailable();
    // Writing throws before any text is returned, so this state never reaches a file.
    EXPECT_THROW(printControl(e, base::Timestamp()), debug::Exception);
}

TEST(ControlFileTest, ReadsTexts)
{
    struct Case {
        const char* name;
        std::string text;
        std::function<void(const smtp::SmtpEnvelope&, const base::Timestamp&)> check;
    };
    const std::vector<Case> cases = {
        {"CR LF, empty lines and extra blanks",
         "\r\n\r\nconnection-id   c1\r\n\r\nrcpt-to  x@example.org\r\nwakeTime 99\r\n",
         [](const smtp::SmtpEnvelope& e, const base::Timestamp& t) {
             EXPECT_EQ("c1", e.connectionId);
             ASSERT_EQ(1u, e.recipients.size());
             EXPECT_EQ("x@example.org", e.recipients.begin()->toString());
             EXPECT_EQ(99.0, t.seconds());
         }},
        {"unknown keys and a last line without its line feed",
         "colour blue\nrcpt-to x@example.org\nsome-Key ignored\nclient last",
         [](const smtp::SmtpEnvelope& e, const base::Timestamp& t) {
             EXPECT_EQ(1u, e.recipients.size());
             EXPECT_EQ("last", e.helo);
             // With no wakeTime line the timestamp keeps its default of zero.
             EXPECT_EQ(0.0, t.seconds());
         }},
        {"an unknown key without a value takes nothing of the next line",
         "colour\nwakeTime 123\nnewer-key\r\nclient h\n",
         [](const smtp::SmtpEnvelope& e, const base::Timestamp& t) {
             // The valueless unknown key "colour" must not swallow the following wakeTime line;
             // the same holds for a key ended by CR LF.
             EXPECT_EQ(123.0, t.seconds());
             EXPECT_EQ("h", e.helo);
         }},
        {"repeated rcpt-to and overwritten fields",
         "rcpt-to x@example.org\nrcpt-to x@example.org\nrcpt-to y@example.org\nclient a\nclient b\n",
         [](const smtp::SmtpEnvelope& e, const base::Timestamp&) {
             // Recipients form a set, so the duplicate counts once, while a repeated scalar key
             // such as client keeps its last value.
             EXPECT_EQ(2u, e.recipients.size());
             EXPECT_EQ("b", e.helo);
         }},
        {"code 7", "xforwardAddr 7\nxclientName 7\n",
         [](const smtp::SmtpEnvelope& e, const base::Timestamp&) {
             // The unknown code 7 is read differently per family: it makes the xforward address
             // unavailable but leaves the xclient name in its none state.
             EXPECT_EQ(smtp::XPARAMETER_UNAVAILABLE, e.xforward.addr.state());
             EXPECT_EQ(smtp::XPARAMETER_NONE, e.xclient.name.state());
         }},
        {"no recipients", "message-number 1\n",
         [](const smtp::SmtpEnvelope& e, const base::Timestamp&) {
             // A file with no rcpt-to still parses; the crash test's norcpt entry shows it being
             // refused only when the fridge loads it.
             EXPECT_TRUE(e.recipients.empty());
             EXPECT_EQ(1u, e.messageNumber);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        smtp::SmtpEnvelope e;
        base::Timestamp wakeTime;
        ASSERT_NO_THROW(readControl(c.text, e, wakeTime));
        c.check(e, wakeTime);
    }
}

TEST(ControlFileTest, BadTextsFail)
{
    // Each must fail. The cases are a key starting with a digit or underscore (an unknown key
    // starting with a letter is skipped), a non-number, and one past the unsigned 32-bit maximum.
    // The rest are an unparsable socket or IP address, an address without "@", and an XFORWARD
    // source outside its range.
    const std::vector<std::string> texts = {
        "1rcpt-to x@example.org\n",
        "_key value\n",
        "message-number many\n",
        "message-number 4294967296\n",
        "senderAddress nowhere\n",
        "xclientAddr 0 not-an-address\n",
        "rcpt-to no-at-sign\n",
        "xforwardSource 0 5\n",
    };
    for (const std::string& text : texts) {
        smtp::SmtpEnvelope e;
        base::Timestamp wakeTime;
        EXPECT_ANY_THROW(readControl(text, e, wakeTime)) << text;
    }
    smtp::SmtpEnvelope e;
    base::Timestamp wakeTime;
    // A bad line after a good one still fails the whole read, and the error is io::ParseFailed.
    EXPECT_THROW(readControl("rcpt-to x@example.org\n9 lives\n", e, wakeTime), io::ParseFailed);
}
