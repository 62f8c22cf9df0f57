/*
 * Tests the SMTP request parsing shims by feeding byte strings through an in-memory input stream
 * and comparing one line of text per case with an expected string. The helper run picks the shim
 * for a Kind, renders the filled targets (mailbox, parameter map, SASL mechanism and response,
 * XCLIENT or XFORWARD attributes) as text, and appends any unread input, or turns a caught
 * exception into "<class>: <message>". check drives table rows through run. Other tests build
 * streams directly to probe peek, skipline and rfc2821_param, and to check that each accepted
 * sender can be printed with rfc2821_path and parsed back unchanged. Each case builds its own
 * device and stream, so no state carries from one row to the next.
 */
#include "libsmtp/SmtpRequest.h"

#include "libsmtp/Dsn.h"

#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MailOutputShims.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tamrix;
using namespace tamrix::smtp;

namespace {

// Bytes made visible: CR, LF, TAB and NUL as escapes.
std::string visible(const std::string& text)
{
    std::string out;
    // Works byte by byte so that failure messages and expectations show control and non-ASCII
    // bytes as readable escapes instead of raw bytes.
    for (char c : text) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\t')
            out += "\\t";
        else if (c == '\0')
            out += "\\0";
        else if (static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) > 126) {
            // Any other byte outside printable ASCII becomes two lowercase hex digits; for example
            // byte 0x13 becomes "\x13", which the AUTH_RESPONSE "QUIT" case expects.
            static const char hex[] = "0123456789abcdef";
            out += "\\x";
            // On a signed char a byte above 127 shifts to a negative int, but masking with 15
            // still yields its high nibble and keeps the index within 0..15.
            out += hex[(c >> 4) & 15];
            out += hex[c & 15];
        } else
            out += c;
    }
    return out;
}

std::string parameters(const SmtpParameters& map)
{
    std::string out;
    // Appends " KEY=value" in the map's iteration order, so multi-parameter expectations list
    // keywords in that order, for example BODY before RET.
    for (const auto& p : map)
        out += " " + p.first + "=" + p.second;
    return out;
}

template <class T>
std::string attribute(const Xparameter<T>& a, const std::function<std::string(const T&)>& text)
{
    // Maps the attribute state to text: "-" for an attribute never set, "?" for one marked
    // unavailable, and the formatter's output for any other state.
    switch (a.state()) {
    case XPARAMETER_NONE:
        return "-";
    case XPARAMETER_UNAVAILABLE:
        return "?";
    default:
        return text(a.value());
    }
}

// These adapters give plain functions the std::function signature attribute takes; call sites name
// T explicitly because T cannot be deduced from a lambda or function passed as std::function.
std::string same(const std::string& s)
{
    return s;
}

std::string port(const unsigned short& p)
{
    return std::to_string(p);
}

std::string address(const net::IpAddress& a)
{
    return a.toString();
}

std::string describe(const Xclient& x)
{
    // Fields always print in the order name, addr, port, proto, helo; the enum-valued name and
    // proto go through toString, so a PROTO of "esmtp" prints as "ESMTP".
    return "name=" +
           attribute<XclientHostName>(x.name, [](const XclientHostName& n) { return toString(n); }) +
           " addr=" + attribute<net::IpAddress>(x.addr, address) +
           " port=" + attribute<unsigned short>(x.port, port) +
           " proto=" +
           attribute<XclientProtocol>(x.proto, [](const XclientProtocol& p) { return toString(p); }) +
           " helo=" + attribute<std::string>(x.helo, same);
}

std::string describe(const Xforward& x)
{
    // Unlike Xclient, name and proto are plain strings here and are printed as received; only
    // source is an enum, and it adds a sixth field.
    return "name=" + attribute<std::string>(x.name, same) +
           " addr=" + attribute<net::IpAddress>(x.addr, address) +
           " port=" + attribute<unsigned short>(x.port, port) +
           " proto=" + attribute<std::string>(x.proto, same) +
           " helo=" + attribute<std::string>(x.helo, same) + " source=" +
           attribute<XforwardSource>(x.source, [](const XforwardSource& s) { return toString(s); });
}

// The DSN values of a parameter map, parsed as the engine parses them.
std::string dsn(const SmtpParameters& map)
{
    std::string out;
    for (const auto& p : map) {
        // Each DSN keyword is run through the engine's own parser, so a bad value throws out of
        // run as that parser's exception; RET prints as the integer of the parsed value, and the
        // tests expect full as 1 and Hdrs as 0.
        if (p.first == "RET")
            out += " ret=" + std::to_string(parseDsnReturn(p.second));
        else if (p.first == "ENVID")
            out += " envid=" + parseDsnEnvelopeId(p.second);
        else if (p.first == "NOTIFY") {
            const auto notify = parseDsnNotifications(p.second);
            // Packs the three flags into one number, SUCCESS as 1, FAILURE as 2 and DELAY as 4;
            // "success,DELAY" gives 1 + 4 = 5, and NEVER gives 0.
            out += " notify=" + std::to_string(notify.isSet(DsnRcptto::SUCCESS) * 1 +
                                               notify.isSet(DsnRcptto::FAILURE) * 2 +
                                               notify.isSet(DsnRcptto::DELAY) * 4);
        } else if (p.first == "ORCPT") {
            const DsnAddress orcpt = parseDsnAddress(p.second);
            out += " orcpt=" + orcpt.type + ";" + orcpt.address;
        } else {
            // Keywords with no DSN meaning pass through unchanged, as in parameters.
            out += " " + p.first + "=" + p.second;
        }
    }
    return out;
}

// Each value selects one shim in run; MAIL_DSN and RCPT_DSN use the same shims as MAIL and RCPT
// but render the map through dsn instead of parameters.
enum Kind {
    QUIT, RSET, DATA, STARTTLS, NOOP, HELP, VRFY, EXPN, HELO, EHLO,
    MAIL, RCPT, MAIL_DSN, RCPT_DSN, AUTH, AUTH_RESPONSE, XCLIENT, XFORWARD
};

// Parses one input with the shim of the kind. The outcome is the targets as
// text, unread input shown after " | ", or "<class>: <message>".
std::string run(Kind kind, const std::string& input)
{
    io::MemoryDevice device(input);
    io::InputStream stream(device);
    std::string result;
    try {
        std::string text;
        net::EmailAddress mailbox("old@old.example");
        SmtpParameters map{{"OLD", "1"}};
        switch (kind) {
        // Shims without targets only consume the line, so a successful parse leaves result empty.
        case QUIT: stream >> smtp_quit(); break;
        case RSET: stream >> smtp_reset(); break;
        case DATA: stream >> smtp_data(); break;
        case STARTTLS: stream >> smtp_starttls(); break;
        // The "arg=" prefix keeps an empty argument visible, as in the NOOP-with-nothing case
        // expecting "arg=".
        case NOOP: stream >> smtp_noop(text); result = "arg=" + text; break;
        case HELP: stream >> smtp_help(text); result = "arg=" + text; break;
        case VRFY: stream >> smtp_verify(text); result = "arg=" + text; break;
        case EXPN: stream >> smtp_expand(text); result = "arg=" + text; break;
        case HELO: stream >> smtp_helo(text); result = text; break;
        case EHLO: stream >> smtp_ehlo(text); result = text; break;
        case MAIL:
        case MAIL_DSN:
            stream >> smtp_mailfrom(mailbox, map);
            result = "<" + mailbox.localpart() + "|" + mailbox.domain() + ">" +
                     (kind == MAIL ? parameters(map) : dsn(map));
            break;
        case RCPT:
        case RCPT_DSN:
            stream >> smtp_recipient(mailbox, map);
            result = "<" + mailbox.localpart() + "|" + mailbox.domain() + ">" +
                     (kind == RCPT ? parameters(map) : dsn(map));
            break;
        case AUTH: {
            // Mechanism and text start as EXTERNAL and "old"; expectations such as "PLAIN ''" show
            // both are overwritten, including the text cleared when no initial response is given.
            SaslMechanism mechanism = SASL_EXTERNAL;
            text = "old";
            stream >> smtp_auth(mechanism, text);
            // SASL_MECHANISM_NAMES is indexed by the parsed enum to print the mechanism's
            // canonical upper-case name.
            result = std::string(SASL_MECHANISM_NAMES[mechanism]) + " '" + visible(text) + "'";
            break;
        }
        case AUTH_RESPONSE: {
            // cancelled starts true, so a plain response that prints without "* " shows the shim
            // reset it to false.
            bool cancelled = true;
            text = "old";
            stream >> smtp_auth_response(text, cancelled);
            result = (cancelled ? "* '" : "'") + visible(text) + "'";
            break;
        }
        case XCLIENT: {
            Xclient x;
            // helo is preset to "kept" so that expectations can tell an attribute left untouched
            // by the command ("helo=kept") from one it set or marked unavailable.
            x.helo.set("kept");
            stream >> smtp_xclient(x);
            result = describe(x);
            break;
        }
        case XFORWARD: {
            Xforward x;
            x.helo.set("kept");
            stream >> smtp_xforward(x);
            result = describe(x);
            break;
        }
        }
    } catch (const io::SizeExceeded& e) {
        return "SizeExceeded: " + e.message();
    } catch (const io::MatchFailed& e) {
        return "MatchFailed: " + e.message();
    } catch (const io::ParseFailed& e) {
        return "ParseFailed: " + e.message();
    } catch (const debug::Exception& e) {
        return "Exception: " + e.message();
    }
    // After a successful parse, any bytes still unread are appended; an expectation without " | "
    // therefore asserts that the shim consumed the whole input, line terminator included.
    std::string rest;
    // get returns a negative value at end of input, which ends the drain.
    for (int c; (c = stream.get()) >= 0;)
        rest.push_back(static_cast<char>(c));
    if (!rest.empty())
        result += " | " + visible(rest);
    return result;
}

// One table case: the shim to run, the raw input and the exact outcome string run must return.
struct Row {
    Kind kind;
    std::string input;
    std::string expected;
};

void check(const std::vector<Row>& rows)
{
    // The input is attached to failures through visible so CR, LF and NUL in a failing row can be
    // read.
    for (const Row& row : rows)
        EXPECT_EQ(run(row.kind, row.input), row.expected) << visible(row.input);
}

std::string repeat(char c, std::size_t n)
{
    return std::string(n, c);
}

std::string printedPath(const net::EmailAddress& address)
{
    // Renders an address the way a client would send it downstream, so the round-trip test can
    // feed the printed form back into the parser.
    std::string text;
    io::StringDevice device(text, io::OPEN_WRITE);
    io::OutputStream stream(device);
    stream << io::output_shims::rfc2821_path(address.localpart(), address.domain());
    // Flushes so everything the stream still holds reaches text before it is returned.
    stream.flush();
    return text;
}

// Base64 of 3 * n "A"s.
std::string quadruples(std::size_t n)
{
    std::string text;
    // Each "QUFB" decodes to three 'A' bytes, so n quadruples are 4 * n characters of input and 3
    // * n bytes of output; n = 125 gives 500 and 375.
    for (std::size_t i = 0; i < n; ++i)
        text += "QUFB";
    return text;
}

} // namespace

// peek must match the verb case-insensitively, reject it when a letter or digit follows ("QUITE",
// "QUIT2") but accept punctuation ("QUIT-") or end of input ("QuIt"), and fail on short or empty
// input.
TEST(SmtpRequestTest, PeekRecognisesVerbsWithoutConsuming)
{
    const struct {
        const char* input;
        const char* verb;
        bool expected;
    } cases[] = {
        {"QUIT\r\n", "QUIT", true},    {"quit\r\n", "QUIT", true},  {"QuIt", "QUIT", true},
        {"QUITE\r\n", "QUIT", false},  {"QUIT2\r\n", "QUIT", false}, {"QUIT-\r\n", "QUIT", true},
        {"QUI", "QUIT", false},        {"MAIL FROM:", "MAIL", true}, {"STARTTLS ", "STARTTLS", true},
        {"XFORWARD x", "XCLIENT", false}, {"", "QUIT", false},
    };
    for (const auto& c : cases) {
        const std::string input = c.input;
        io::MemoryDevice device(input);
        io::InputStream stream(device);
        // A shorter input such as "QUI" or "" must yield false rather than throw.
        EXPECT_EQ(peek(stream, c.verb), c.expected) << c.input;
        // tell staying at 0 proves peek leaves every byte in the stream, whatever the answer.
        EXPECT_EQ(stream.tell(), 0) << c.input;
    }
}

// Argument-less commands accept any case, trailing spaces and a bare LF as terminator, but reject
// any parameter, whether separated by a space or a tab, and report end of input before a line end
// as premature EOF.
TEST(SmtpRequestTest, CommandsWithoutArguments)
{
    check({
        {QUIT, "QUIT\r\n", ""},
        {QUIT, "quit   \r\n", ""},
        {QUIT, "QUIT\n", ""},
        // A lone CR ends no line.
        {QUIT, "QUIT\rNOOP\r\n", "ParseFailed: command accepts no parameters"},
        {QUIT, "QUIT\r", "ParseFailed: Premature EOF"},
        {NOOP, "NOOP\rRSET\r\n", "MatchFailed: SMTP line terminator expected"},
        {QUIT, "QUIT now\r\n", "ParseFailed: command accepts no parameters"},
        {QUIT, "QUIT\tnow\r\n", "ParseFailed: command accepts no parameters"},
        {QUIT, "QUIT", "ParseFailed: Premature EOF"},
        {RSET, "RSET\r\n", ""},
        {DATA, "data\r\n", ""},
        {DATA, "DATA x\r\n", "ParseFailed: command accepts no parameters"},
        {STARTTLS, "StartTLS\r\n", ""},
        {STARTTLS, "STARTTLS TLS1\r\n", "ParseFailed: command accepts no parameters"},
    });
}

// Arguments may be an atom or a quoted string whose quotes are dropped; 507 characters is the
// longest accepted in both forms (the quotes not counted), and 508 exceeds the limit of the form
// used. A space with nothing after it, a tab, or a path in angle brackets is rejected; NOOP may
// omit its argument, while VRFY and EXPN must have exactly one.
TEST(SmtpRequestTest, CommandsWithArguments)
{
    check({
        {NOOP, "NOOP\r\n", "arg="},
        {NOOP, "NOOP hello\r\n", "arg=hello"},
        {NOOP, "NOOP \"two words\"  \r\n", "arg=two words"},
        {NOOP, "NOOP\t\r\n", "MatchFailed: SMTP line terminator expected"},
        {NOOP, "NOOP \r\n", "MatchFailed: RFC 2821 Quoted-string expected"},
        {NOOP, "NOOP " + repeat('a', 507) + "\r\n", "arg=" + repeat('a', 507)},
        {NOOP, "NOOP " + repeat('a', 508) + "\r\n",
         "SizeExceeded: Size limit exceeded: RFC 2821 Atom"},
        {HELP, "HELP mail\n", "arg=mail"},
        {HELP, "HELP <a@b>\r\n", "MatchFailed: RFC 2821 Quoted-string expected"},
        {VRFY, "VRFY postmaster\r\n", "arg=postmaster"},
        {VRFY, "VRFY   \"John Doe\" \r\n", "arg=John Doe"},
        {VRFY, "VRFY \"" + repeat('q', 507) + "\"\r\n", "arg=" + repeat('q', 507)},
        {VRFY, "VRFY \"" + repeat('q', 508) + "\"\r\n",
         "SizeExceeded: Size limit exceeded: RFC 2821 Quoted-string content"},
        {VRFY, "VRFY\r\n", "MatchFailed: parameter expected"},
        {VRFY, "VRFY <a@b.example>\r\n", "MatchFailed: parameter expected"},
        {VRFY, "VRFY a b\r\n", "MatchFailed: parameter expected"},
        {EXPN, "EXPN staff\r\n", "arg=staff"},
        {EXPN, "EXPNstaff\r\n", "MatchFailed: parameter expected"},
    });
}

TEST(SmtpRequestTest, Greetings)
{
    const std::string label(63, 'l');
    // Four 63-character labels joined by three dots make 255 characters, the longest domain name
    // accepted; the case with one more 'x' must fail.
    const std::string name255 = label + "." + label + "." + label + "." + label;
    // "[abc:" (5) + 501 + "]" (1) makes a 507-character address literal, accepted as the greeting;
    // one more 'd' makes 508 and exceeds the Domain limit.
    const std::string literal507 = "[abc:" + repeat('d', 501) + "]";
    check({
        {HELO, "HELO mx.example\r\n", "mx.example"},
        {HELO, "helo Mx.Example  \n", "Mx.Example"},
        {EHLO, "EHLO  [192.0.2.1]\r\n", "[192.0.2.1]"},
        {EHLO, "EHLO [IPv6:2001:db8::1]\r\n", "[IPv6:2001:db8::1]"},
        {HELO, "HELO\r\n", "MatchFailed: domain expected"},
        {HELO, "HELO   \r\n", "MatchFailed: domain expected"},
        {HELO, "HELO a b\r\n", "MatchFailed: domain expected"},
        {EHLO, "EHLO " + name255 + "\r\n", name255},
        {EHLO, "EHLO " + name255 + "x\r\n",
         "SizeExceeded: Size limit exceeded: RFC 2821 Ldh-str"},
        {EHLO, "EHLO " + literal507 + "\r\n", literal507},
        {EHLO, "EHLO [abc:" + repeat('d', 502) + "]\r\n",
         "SizeExceeded: Size limit exceeded: RFC 2821 Domain"},
    });
}

TEST(SmtpRequestTest, MailFrom)
{
    std::string route;
    // Builds a five-hop source route, each hop "@" + 60 letters + ".example" + separator, 70
    // characters, so 350 in all, with commas between hops and ":" after the last.
    for (char c = 'a'; c < 'f'; ++c)
        route += "@" + repeat(c, 60) + ".example" + (c == 'e' ? ":" : ",");
    // MAIL FROM lowercases the domain, keeps the quoted local part decoded, drops a source route,
    // prints the null path as "<|>", and accepts a path without angle brackets. A space before the
    // colon or after the path, and a tab before parameters, are rejected.
    check({
        {MAIL, "MAIL FROM:<a@B.Example>\r\n", "<a|b.example>"},
        {MAIL, "mail from: <a@b.example>\n", "<a|b.example>"},
        {MAIL, "MAIL FROM:a@b.example\r\n", "<a|b.example>"},
        {MAIL, "MAIL FROM:<>\r\n", "<|>"},
        {MAIL, "MAIL FROM:<> BODY=8BITMIME\r\n", "<|> BODY=8BITMIME"},
        {MAIL, "MAIL FROM:<\"john doe\"@b.example>\r\n", "<john doe|b.example>"},
        {MAIL, "MAIL FROM:<@r1.example,@[10.0.0.1]:a@b.example>\r\n", "<a|b.example>"},
        // RFC 5321 allows the bare Postmaster as a recipient only.
        {MAIL, "MAIL FROM:<PostMaster>\r\n", "ParseFailed: sender address without domain"},
        {MAIL, "MAIL FROM:postmaster\r\n", "ParseFailed: sender address without domain"},
        {MAIL, "MAIL FROM:<a@[192.0.2.1]>\r\n", "<a|[192.0.2.1]>"},
        {MAIL, "MAIL FROM:<a@[IPv6:::1]>\r\n", "<a|[IPv6:::1]>"},
        {MAIL, "MAIL FROM:<a@[IPv6:1:2:3:4:5:6:1.2.3.4]>\r\n", "<a|[IPv6:1:2:3:4:5:6:1.2.3.4]>"},
        {MAIL, "MAIL FROM :<a@b.example>\r\n", "MatchFailed: MAIL FROM: expected"},
        {MAIL, "MAIL FROM:<a@b.example\r\n", "MatchFailed: email address expected"},
        {MAIL, "MAIL FROM:\r\n", "MatchFailed: email address expected"},
        {MAIL, "MAIL FROM:<a@b.example> \r\n", "MatchFailed: RFC 2821 Ldh-str expected"},
        {MAIL, "MAIL FROM:<a@b.example>\tSIZE=1\r\n",
         "MatchFailed: SMTP line terminator expected"},
        // Address literals must hold addresses; a source route ends in ":".
        {MAIL, "MAIL FROM:<user@[256.1.1.1]>\r\n", "MatchFailed: email address expected"},
        {MAIL, "MAIL FROM:<user@[IPv6:zzzz]>\r\n", "MatchFailed: email address expected"},
        {MAIL, "MAIL FROM:<user@[IPv6:1::2::3]>\r\n", "MatchFailed: email address expected"},
        {MAIL, "MAIL FROM:<@a.example,user@b.example>\r\n",
         "MatchFailed: email address expected"},
        // A long path that fails late is not rewound past the stream's memory.
        {MAIL, "MAIL FROM:<" + route + "a@b.example x>\r\n", "MatchFailed: email address expected"},
        {MAIL, "MAIL FROM:<" + route + "a@b.example>\r\n", "<a|b.example>"},
    });
}

// " X=" plus 1048 values is exactly 1051 characters and is accepted, while 1049 trips the
// whole-command limit; with 1051 values the value's own limit is hit first. Keywords come back
// uppercased, a repeated keyword keeps its last value (SIZE=200), and a keyword without "=" is
// stored with an empty value.
TEST(SmtpRequestTest, MailParameters)
{
    // local part "a" and domain "b.example" leave 1051 for the parameters.
    check({
        {MAIL, "MAIL FROM:<a@b.example> SIZE=100 size=200\r\n", "<a|b.example> SIZE=200"},
        {MAIL, "MAIL FROM:<a@b.example> BODY\r\n", "<a|b.example> BODY="},
        {MAIL, "MAIL FROM:<a@b.example>  body=7bit   ret=HDRS\r\n", "<a|b.example> BODY=7bit RET=HDRS"},
        {MAIL, "MAIL FROM:<a@b.example> X=" + repeat('v', 1048) + "\r\n",
         "<a|b.example> X=" + repeat('v', 1048)},
        {MAIL, "MAIL FROM:<a@b.example> X=" + repeat('v', 1049) + "\r\n",
         "SizeExceeded: Size limit exceeded: MAIL command"},
        {MAIL, "MAIL FROM:<a@b.example> X=" + repeat('v', 1051) + "\r\n",
         "SizeExceeded: Size limit exceeded: RFC 2821 esmtp-value"},
        {MAIL, "MAIL FROM:<a@b.example> X=\r\n", "MatchFailed: RFC 2821 esmtp-value expected"},
        {MAIL, "MAIL FROM:<a@b.example> X==1\r\n", "MatchFailed: RFC 2821 esmtp-value expected"},
        {MAIL, "MAIL FROM:<a@b.example> =1\r\n", "MatchFailed: RFC 2821 Ldh-str expected"},
        // The longest address, 256 characters, leaves 805 for the
        // parameters, whichever form the path has.
        {MAIL, "MAIL FROM:a@[abc:" + repeat('d', 249) + "] X=" + repeat('v', 802) + "\r\n",
         "<a|[abc:" + repeat('d', 249) + "]> X=" + repeat('v', 802)},
        {MAIL, "MAIL FROM:<a@[abc:" + repeat('d', 249) + "]> X=" + repeat('v', 803) + "\r\n",
         "SizeExceeded: Size limit exceeded: MAIL command"},
    });
}

TEST(SmtpRequestTest, BothFormsOfAPathHaveOneSizeLimit)
{
    const std::string label(63, 'l');
    // Three 63-character labels and two dots make 191 characters, so a 65-character local part
    // reaches 256 in total and a 66-character one passes it.
    const std::string domain191 = label + "." + label + "." + label;
    // 250 escaped quotes are 500 characters as written, far over 256, and must fail even though
    // the local part they encode is short.
    const std::string escapedQuotes = "\"" + [] {
        std::string text;
        for (int i = 0; i < 250; ++i)
            text += "\\\"";
        return text;
    }() + "\"";
    const struct {
        std::string mailbox;
        std::string expected;
    } cases[] = {
        // 256 characters of local part and domain, and one more.
        {repeat('a', 65) + "@" + domain191, "<" + repeat('a', 65) + "|" + domain191 + ">"},
        {repeat('a', 66) + "@" + domain191, "SizeExceeded: Size limit exceeded: RFC 2821 Ldh-str"},
        {"a@[abc:" + repeat('d', 249) + "]", "<a|[abc:" + repeat('d', 249) + "]>"},
        {"ab@[abc:" + repeat('d', 249) + "]", "SizeExceeded: Size limit exceeded: RFC 2821 Domain"},
        // 250 quotes are 500 characters as written.
        {escapedQuotes + "@example.org", "SizeExceeded: Size limit exceeded: RFC 2821 Ldh-str"},
    };
    for (const auto& c : cases) {
        for (const bool brackets : {false, true}) {
            // Each mailbox is tried with and without angle brackets and under both MAIL and RCPT;
            // all four must give the same outcome, so the brackets never count toward the limit.
            const std::string path = brackets ? "<" + c.mailbox + ">" : c.mailbox;
            EXPECT_EQ(run(MAIL, "MAIL FROM:" + path + "\r\n"), c.expected) << path;
            EXPECT_EQ(run(RCPT, "RCPT TO:" + path + "\r\n"), c.expected) << path;
        }
    }
}

// Any sender the parser accepts must print through rfc2821_path and parse again into the same
// local part and domain, including quoted and escaped local parts whose printed form exceeds 256
// characters.
TEST(SmtpRequestTest, EveryAcceptedSenderCanBeRelayed)
{
    const std::string label(63, 'l');
    // quotes(n) writes n escaped quotes inside a quoted string, 2 * n + 2 characters in all; with
    // the 127-character domain, 120 of them are expected to pass and 130 to fail.
    const auto quotes = [](int n) {
        std::string text = "\"";
        for (int i = 0; i < n; ++i)
            text += "\\\"";
        return text + "\"";
    };
    const struct {
        std::string sender;
        bool accepted;
    } cases[] = {
        {"a@b.example", true},
        {"\"john doe\"@b.example", true},
        {quotes(120) + "@" + label + "." + label, true},
        {quotes(130) + "@" + label + "." + label, false},
        {repeat('a', 65) + "@" + label + "." + label + "." + label, true},
        {repeat('a', 200) + "@" + label + "." + label + "." + label, false},
        {"a@[abc:" + repeat('d', 249) + "]", true},
        {"\"" + repeat(' ', 200) + "\"@[192.0.2.1]", true},
    };
    for (const auto& c : cases) {
        for (const bool brackets : {false, true}) {
            const std::string line = "MAIL FROM:" + (brackets ? "<" + c.sender + ">" : c.sender) + "\r\n";
            io::MemoryDevice device(line);
            io::InputStream stream(device);
            net::EmailAddress address;
            SmtpParameters map;
            try {
                stream >> smtp_mailfrom(address, map);
            } catch (const io::ParseFailed&) {
                EXPECT_FALSE(c.accepted) << line;
                continue;
            }
            EXPECT_TRUE(c.accepted) << line;
            // As the client writes it downstream, and as a server reads it.
            std::string printed;
            // Printing must not throw for any accepted address, since a relay would have to write
            // it downstream.
            ASSERT_NO_THROW(printed = printedPath(address)) << line;
            const std::string expected = "<" + address.localpart() + "|" + address.domain() + ">";
            // Reparsing the printed path with run must reproduce exactly the local part and domain
            // the first parse produced.
            EXPECT_EQ(run(MAIL, "MAIL FROM:" + printed + "\r\n"), expected) << printed;
        }
    }
}

TEST(SmtpRequestTest, MailDsnParameters)
{
    // ENVID is xtext-decoded, so "QQ+2B1" becomes "QQ+1" because +2B stands for '+'; ENVID allows
    // up to 100 characters. RET accepts FULL or HDRS in any case, NOTIFY=NEVER cannot be combined
    // with other flags, and ORCPT needs a "type;" prefix.
    check({
        {MAIL_DSN, "MAIL FROM:<a@b.example> RET=full ENVID=QQ+2B1\r\n",
         "<a|b.example> envid=QQ+1 ret=1"},
        {MAIL_DSN, "MAIL FROM:<a@b.example> RET=Hdrs SIZE=10\r\n", "<a|b.example> ret=0 SIZE=10"},
        {MAIL_DSN, "MAIL FROM:<a@b.example> RET=BOTH\r\n", "ParseFailed: invalid RET parameter"},
        {MAIL_DSN, "MAIL FROM:<a@b.example> ENVID=" + repeat('e', 100) + "\r\n",
         "<a|b.example> envid=" + repeat('e', 100)},
        {MAIL_DSN, "MAIL FROM:<a@b.example> ENVID=" + repeat('e', 101) + "\r\n",
         "SizeExceeded: invalid ENVID parameter: Size limit exceeded: RFC 3461 xtext"},
        {MAIL_DSN, "MAIL FROM:<a@b.example> ENVID=a+zz\r\n",
         "ParseFailed: invalid ENVID parameter: invalid RFC 3461 hexchar"},
        {RCPT_DSN, "RCPT TO:<c@d.example> NOTIFY=success,DELAY ORCPT=rfc822;c+40d.example\r\n",
         "<c|d.example> notify=5 orcpt=rfc822;c@d.example"},
        {RCPT_DSN, "RCPT TO:<c@d.example> NOTIFY=NEVER\r\n", "<c|d.example> notify=0"},
        {RCPT_DSN, "RCPT TO:<c@d.example> NOTIFY=NEVER,SUCCESS\r\n",
         "ParseFailed: invalid NOTIFY parameter"},
        {RCPT_DSN, "RCPT TO:<c@d.example> ORCPT=c@d.example\r\n",
         "MatchFailed: invalid ORCPT parameter: ; expected"},
    });
}

TEST(SmtpRequestTest, Recipients)
{
    // Recipients accept a bare postmaster in any case, keeping its case and leaving the domain
    // empty, and drop a source route ending in ":". They reject the null path, a route ended with
    // ",", and a space before the path. RCPT parameters get a smaller budget than MAIL: " X=" plus
    // 1039 is accepted, 1040 is not.
    check({
        {RCPT, "RCPT TO:<c@D.example>\r\n", "<c|d.example>"},
        {RCPT, "rcpt to:c@d.example NOTIFY=NEVER\r\n", "<c|d.example> NOTIFY=NEVER"},
        {RCPT, "RCPT TO:<postmaster>\r\n", "<postmaster|>"},
        {RCPT, "RCPT TO:<POSTMASTER>\r\n", "<POSTMASTER|>"},
        {RCPT, "RCPT TO:<>\r\n", "MatchFailed: email address expected"},
        {RCPT, "RCPT TO:<c@[999.0.0.1]>\r\n", "MatchFailed: email address expected"},
        {RCPT, "RCPT TO:<@a.example,c@d.example>\r\n",
         "MatchFailed: email address expected"},
        {RCPT, "RCPT TO:<@a.example:c@d.example>\r\n", "<c|d.example>"},
        {RCPT, "RCPT TO: <c@d.example> \r\n", "MatchFailed: RFC 2821 Ldh-str expected"},
        {RCPT, "RCPT TO:<c@d.example> X=" + repeat('v', 1039) + "\r\n",
         "<c|d.example> X=" + repeat('v', 1039)},
        {RCPT, "RCPT TO:<c@d.example> X=" + repeat('v', 1040) + "\r\n",
         "SizeExceeded: Size limit exceeded: RCPT command"},
        {RCPT, "RCPT TO:<" + repeat('l', 64) + "@" + repeat('d', 63) + ".example> A=1 B=2\r\n",
         "<" + repeat('l', 64) + "|" + repeat('d', 63) + ".example> A=1 B=2"},
        {RCPT, "RCPT TO:<" + repeat('l', 257) + "@d.example>\r\n",
         "SizeExceeded: Size limit exceeded: RFC 2821 Atom"},
    });
}

TEST(SmtpRequestTest, Auth)
{
    // Mechanism names are matched case-insensitively, up to 20 characters read before rejection;
    // "=" stands for an empty initial response. The 125 quadruples plus "===" are 503 characters,
    // the most PLAIN allows, decoding to 375 bytes, while 504 characters fail. A continuation line
    // is always read as base64, so even "QUIT" decodes to bytes; "*" alone cancels, and 3072
    // quadruples (12288 characters, 9216 bytes) is the longest response accepted.
    check({
        {AUTH, "AUTH PLAIN\r\n", "PLAIN ''"},
        {AUTH, "auth plain =\r\n", "PLAIN ''"},
        {AUTH, "AUTH PLAIN AHVzZXIAc2VjcmV0\r\n", "PLAIN '\\0user\\0secret'"},
        {AUTH, "AUTH login   dXNlcg==\r\n", "LOGIN 'user'"},
        {AUTH, "AUTH CRAM-MD5\r\n", "CRAM-MD5 ''"},
        {AUTH, "AUTH digest-md5\n", "DIGEST-MD5 ''"},
        {AUTH, "AUTH\r\n", "ParseFailed: missing AUTH mechanism"},
        {AUTH, "AUTH \r\n", "MatchFailed: Sequence expected"},
        {AUTH, "AUTH NTLM\r\n", "ParseFailed: unknown AUTH mechanism: NTLM"},
        {AUTH, "AUTH " + repeat('X', 20) + "\r\n",
         "ParseFailed: unknown AUTH mechanism: " + repeat('X', 20)},
        {AUTH, "AUTH " + repeat('X', 21) + "\r\n", "SizeExceeded: Size limit exceeded: Sequence"},
        {AUTH, "AUTH PLAIN dXNlcg== x\r\n", "MatchFailed: SMTP line terminator expected"},
        // PLAIN leaves 503 characters for the initial response.
        {AUTH, "AUTH PLAIN " + quadruples(125) + "===\r\n", "PLAIN '" + repeat('A', 375) + "'"},
        {AUTH, "AUTH PLAIN " + repeat('Q', 504) + "\r\n",
         "SizeExceeded: Size limit exceeded: Sequence"},
        {AUTH_RESPONSE, "*\r\n", "* ''"},
        {AUTH_RESPONSE, "* \r\n", "MatchFailed: SMTP line terminator expected"},
        {AUTH_RESPONSE, "\r\n", "ParseFailed: empty AUTH response line"},
        {AUTH_RESPONSE, "=\r\n", "''"},
        {AUTH_RESPONSE, "QUIT\r\n", "'AB\\x13'"},
        {AUTH_RESPONSE, "c2VjcmV0\n", "'secret'"},
        {AUTH_RESPONSE, quadruples(3072) + "\r\n", "'" + repeat('A', 9216) + "'"},
        {AUTH_RESPONSE, quadruples(3072) + "Q\r\n",
         "SizeExceeded: Size limit exceeded: Sequence"},
    });
}

TEST(SmtpRequestTest, Xclient)
{
    // XCLIENT values are xtext-decoded ("a+20b" gives "a b"), and "[UNAVAILABLE]" in any case
    // marks an attribute unavailable, while "[TEMPUNAVAIL]" is kept as a NAME value. ADDR takes an
    // "IPv6:" prefix and prints in canonical lowercase form; PORT must be a number that fits, and
    // PROTO a known protocol. Each value may hold at most 255 characters, and unnamed attributes
    // keep their previous contents.
    check({
        {XCLIENT, "XCLIENT NAME=mx.example ADDR=192.0.2.1 PORT=25 PROTO=esmtp\r\n",
         "name=mx.example addr=192.0.2.1 port=25 proto=ESMTP helo=kept"},
        {XCLIENT, "xclient  name=[TEMPUNAVAIL]  addr=IPv6:2001:DB8::1 helo=[unavailable]\r\n",
         "name=[TEMPUNAVAIL] addr=2001:db8::1 port=- proto=- helo=?"},
        {XCLIENT, "XCLIENT NAME=[UNAVAILABLE] ADDR=[UNAVAILABLE] PORT=[UNAVAILABLE]\r\n",
         "name=? addr=? port=? proto=- helo=kept"},
        {XCLIENT, "XCLIENT HELO=a+20b\r\n", "name=- addr=- port=- proto=- helo=a b"},
        {XCLIENT, "XCLIENT\r\n", "ParseFailed: missing XCLIENT parameter"},
        {XCLIENT, "XCLIENT \r\n", "MatchFailed: RFC 2821 Ldh-str expected"},
        {XCLIENT, "XCLIENT NAME=a \r\n", "MatchFailed: RFC 2821 Ldh-str expected"},
        {XCLIENT, "XCLIENT NAME\r\n", "ParseFailed: invalid XCLIENT parameter"},
        {XCLIENT, "XCLIENT LOGIN=x\r\n", "ParseFailed: invalid XCLIENT parameter"},
        {XCLIENT, "XCLIENT NAME=\r\n", "MatchFailed: RFC 3461 xtext expected"},
        {XCLIENT, "XCLIENT NAME=a+4\r\n", "ParseFailed: invalid RFC 3461 hexchar"},
        {XCLIENT, "XCLIENT PROTO=[UNAVAILABLE]\r\n",
         "ParseFailed: invalid XCLIENT parameter: unknown protocol"},
        {XCLIENT, "XCLIENT PROTO=LMTP\r\n",
         "ParseFailed: invalid XCLIENT parameter: unknown protocol"},
        {XCLIENT, "XCLIENT PORT=70000\r\n",
         "ParseFailed: invalid XCLIENT parameter: numeric overflow"},
        {XCLIENT, "XCLIENT PORT=x\r\n", "ParseFailed: invalid XCLIENT parameter: not a number"},
        {XCLIENT, "XCLIENT ADDR=999.1.1.1\r\n",
         "ParseFailed: invalid XCLIENT parameter: Invalid IP address"},
        // Decoded values with line breaks or NUL never reach the attributes.
        {XCLIENT, "XCLIENT NAME=a+0Db\r\n",
         "ParseFailed: invalid XCLIENT parameter: value holds CR, LF or NUL"},
        {XCLIENT, "XCLIENT HELO=a+0ab\r\n",
         "ParseFailed: invalid XCLIENT parameter: value holds CR, LF or NUL"},
        {XCLIENT, "XCLIENT HELO=+00\r\n",
         "ParseFailed: invalid XCLIENT parameter: value holds CR, LF or NUL"},
        {XCLIENT, "XCLIENT NAME=" + repeat('n', 255) + "\r\n",
         "name=" + repeat('n', 255) + " addr=- port=- proto=- helo=kept"},
        {XCLIENT, "XCLIENT NAME=" + repeat('n', 256) + "\r\n",
         "SizeExceeded: Size limit exceeded: RFC 3461 xtext"},
        // 504 - 4 - 255 - 4 leaves 241 for the second value.
        {XCLIENT, "XCLIENT HELO=" + repeat('h', 255) + " NAME=" + repeat('n', 241) + "\r\n",
         "name=" + repeat('n', 241) + " addr=- port=- proto=- helo=" + repeat('h', 255)},
        {XCLIENT, "XCLIENT HELO=" + repeat('h', 255) + " NAME=" + repeat('n', 242) + "\r\n",
         "SizeExceeded: Size limit exceeded: RFC 3461 xtext"},
    });
}

TEST(SmtpRequestTest, Xforward)
{
    // XFORWARD stores PROTO as free text up to 255 characters, and SOURCE accepts LOCAL or REMOTE
    // in any case, printing it uppercased; its line budget is one character smaller than
    // XCLIENT's, as the 240 versus 241 pair shows.
    check({
        {XFORWARD, "XFORWARD NAME=mx.example ADDR=192.0.2.1 PORT=2525 PROTO=ESMTPSA\r\n",
         "name=mx.example addr=192.0.2.1 port=2525 proto=ESMTPSA helo=kept source=-"},
        {XFORWARD, "XFORWARD NAME=[TEMPUNAVAIL] SOURCE=remote HELO=[UNAVAILABLE]\n",
         "name=[TEMPUNAVAIL] addr=- port=- proto=- helo=? source=REMOTE"},
        {XFORWARD, "XFORWARD SOURCE=[UNAVAILABLE] PROTO=[UNAVAILABLE]\r\n",
         "name=- addr=- port=- proto=? helo=kept source=?"},
        {XFORWARD, "XFORWARD SOURCE=Local\r\n", "name=- addr=- port=- proto=- helo=kept source=LOCAL"},
        {XFORWARD, "XFORWARD SOURCE=elsewhere\r\n",
         "ParseFailed: invalid XFORWARD parameter: SOURCE must be LOCAL or REMOTE"},
        {XFORWARD, "XFORWARD\r\n", "ParseFailed: missing XFORWARD parameter"},
        {XFORWARD, "XFORWARD IDENT=x\r\n", "ParseFailed: invalid XFORWARD parameter"},
        {XFORWARD, "XFORWARD ADDR=ipv6:1::2::3\r\n",
         "ParseFailed: invalid XFORWARD parameter: Invalid IP6 address"},
        {XFORWARD, "XFORWARD PROTO=" + repeat('p', 255) + "\r\n",
         "name=- addr=- port=- proto=" + repeat('p', 255) + " helo=kept source=-"},
        {XFORWARD, "XFORWARD PROTO=" + repeat('p', 256) + "\r\n",
         "SizeExceeded: Size limit exceeded: RFC 3461 xtext"},
        {XFORWARD, "XFORWARD HELO=a+0D+0AMAIL\r\n",
         "ParseFailed: invalid XFORWARD parameter: value holds CR, LF or NUL"},
        // 503 - 4 - 255 - 4 leaves 240.
        {XFORWARD, "XFORWARD HELO=" + repeat('h', 255) + " NAME=" + repeat('n', 240) + "\r\n",
         "name=" + repeat('n', 240) + " addr=- port=- proto=- helo=" + repeat('h', 255) + " source=-"},
        {XFORWARD, "XFORWARD HELO=" + repeat('h', 255) + " NAME=" + repeat('n', 241) + "\r\n",
         "SizeExceeded: Size limit exceeded: RFC 3461 xtext"},
    });
}

TEST(SmtpRequestTest, SkiplineKeepsPrintablePrefix)
{
    // The line holds a tab, a control byte and over 600 characters before CRLF, followed by a
    // second line.
    std::string line = "MAIL\tFROM:\x01<a@b>" + repeat('x', 600) + "\r\nNEXT\r\n";
    io::MemoryDevice device(line);
    io::InputStream stream(device);
    std::string capture;
    stream >> skipline(&capture);
    // The capture is cut at 512 characters even though the line is longer.
    ASSERT_EQ(capture.size(), 512u);
    // The control byte is left out of the capture while the tab is kept, so the text joins as
    // "FROM:<a@b>".
    EXPECT_EQ(capture.substr(0, 16), "MAIL\tFROM:<a@b>x");
    // The stream stops right after the first CRLF: line.size() - 6 is the start of "NEXT\r\n",
    // which is six bytes long.
    EXPECT_EQ(stream.tell(), static_cast<std::int64_t>(line.size() - 6));

    // Without a capture target skipline only consumes the line; afterwards the stream is at end of
    // input, and skipline on an empty stream throws ParseFailed.
    stream >> skipline();
    EXPECT_EQ(stream.get(), -1);
    EXPECT_THROW(stream >> skipline(), io::ParseFailed);
}

TEST(SmtpRequestTest, ParameterBuildingBlocks)
{
    const struct {
        std::string input;
        std::size_t limit;
        std::string expected;
    } cases[] = {
        {"SIZE=10", 6, "SIZE=10"},
        {"SIZE=10", 5, "SizeExceeded: Size limit exceeded: RFC 2821 esmtp-value"},
        {"SIZE=1", 3, "SizeExceeded: Size limit exceeded: RFC 2821 Ldh-str"},
        {"AB=1", 1, "SizeExceeded: Size limit exceeded: RFC 2821 Ldh-str"},
        {"A=1", 0, "SizeExceeded: Size limit exceeded: RFC 2821 esmtp-param"},
        {"BODY", 4, "BODY"},
        {"x-y-=1", 9, "x-y"},
    };
    for (const auto& c : cases) {
        io::MemoryDevice device(c.input);
        io::InputStream stream(device);
        // value starts as "untouched" so the outcome shows whether the shim wrote a value at all;
        // "BODY" and "x-y" leave it unchanged.
        std::string keyword, value = "untouched", outcome;
        try {
            stream >> rfc2821_param(keyword, value, c.limit);
            outcome = keyword + (value == "untouched" ? "" : "=" + value);
        } catch (const io::SizeExceeded& e) {
            outcome = "SizeExceeded: " + e.message();
        }
        EXPECT_EQ(outcome, c.expected) << c.input << " " << c.limit;
    }
}
