/*
 * Tests the mail parsers and printers: RFC 2821 paths, mailboxes, local parts, domains and address
 * literals, RFC 3461 xtext and base64. `run` feeds a text through a TrickleDevice and InputStream
 * into an input shim. It turns each of the four parse exceptions into a "<class>: <message>"
 * string and reports how far the stream got, even after a failure. `print` writes an output shim
 * into a string. The tests compare exact error messages, consumed byte counts and the values left
 * in the out-parameters. They also check that the outcome does not depend on buffer size and that
 * printed values parse back unchanged.
 */
#include "libio/InputShims.h"
#include "libio/MailInputShims.h"
#include "libio/MailOutputShims.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputStream.h"
#include "libio/StringDevice.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

using namespace tamrix;
using namespace tamrix::io;
namespace in = tamrix::io::input_shims;
namespace out = tamrix::io::output_shims;

namespace {

struct Outcome {
    std::string error; // "" on success, else "<class>: <message>"
    // Stream position after parsing, taken whether or not the parse failed, so a test can see
    // where parsing stopped.
    std::int64_t consumed;
};

// A memory device whose reads return at most a few bytes.
class TrickleDevice : public MemoryDevice {
public:
    // m_most caps the size of every read.
    TrickleDevice(const std::string& text, std::size_t most) : MemoryDevice(text), m_most(most) {}
    std::size_t read(void* buffer, std::size_t size) override
    {
        // Each read is cut to m_most bytes, so the stream has to refill many times within one
        // token.
        return MemoryDevice::read(buffer, std::min(size, m_most));
    }

private:
    std::size_t m_most;
};

// Runs the shim over the text, read a few bytes at a time through a small
// buffer when trickle is given, else through one buffer for the whole text.
Outcome run(const std::string& text, const input_shim& shim, std::size_t trickle = 0)
{
    // With no trickle, device and buffer both take the whole text at once; the +1 keeps the size
    // positive for an empty text. With trickle 7, each read returns at most 7 bytes into a 7-byte
    // buffer.
    TrickleDevice device(text, trickle ? trickle : text.size() + 1);
    InputStream stream(device, trickle ? trickle : text.size() + 1);
    Outcome outcome;
    // Only these four exception types become an Outcome; any other exception escapes and fails the
    // calling test.
    try {
        shim.parse(stream);
    } catch (const SizeExceeded& e) {
        outcome.error = "SizeExceeded: " + e.message();
    } catch (const MatchFailed& e) {
        outcome.error = "MatchFailed: " + e.message();
    } catch (const ParseFailed& e) {
        outcome.error = "ParseFailed: " + e.message();
    } catch (const RewindFailed& e) {
        outcome.error = "RewindFailed: " + e.message();
    }
    outcome.consumed = stream.tell();
    return outcome;
}

// Prints the shim into a fresh string. The flush pushes the stream's buffered bytes to the device;
// without it the text could stay empty.
std::string print(const output_shim& shim)
{
    std::string text;
    StringDevice device(text, OPEN_WRITE);
    OutputStream stream(device);
    stream << shim;
    stream.flush();
    return text;
}

} // namespace

TEST(MailShimsTest, Paths)
{
    std::string local = "keep", domain = "keep";
    // The source route is checked but not stored; only the mailbox's parts land in local and
    // domain. Consumption stops after the closing bracket at 45 bytes, leaving the trailing x
    // unread.
    Outcome o = run("<@route.example,@[10.0.0.1]:user@example.com>x", in::rfc2821_path(local, domain));
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(o.consumed, 45);
    EXPECT_EQ(local, "user");
    EXPECT_EQ(domain, "example.com");

    domain = "keep";
    // The special local-only path sets just the local part, so domain keeps the "keep" set above.
    EXPECT_EQ(run("<POSTMASTER>", in::rfc2821_path(local, domain)).error, "");
    EXPECT_EQ(local, "POSTMASTER");
    EXPECT_EQ(domain, "keep");

    // The quotes are stripped when stored, and the printer adds them back because the value holds
    // a space.
    EXPECT_EQ(run("<\"a b\"@example.com>", in::rfc2821_path(local, domain)).error, "");
    EXPECT_EQ(local, "a b");
    EXPECT_EQ(print(out::rfc2821_path(local, domain)), "<\"a b\"@example.com>");

    const struct {
        const char* text;
        const char* error;
    } failures[] = {
        {"user@example.com", "MatchFailed: < expected"},
        {"<>", "MatchFailed: RFC 2821 Atom expected"},
        {"<user@example.com", "MatchFailed: > expected"},
        {"<user>", "MatchFailed: @ expected"},
        {"<@a;x@y>", "MatchFailed: RFC 2821 Path expected"},
        {"<@[1.2.3]:x@y>", "MatchFailed: : expected"},
        // A source route ends in ":" before the mailbox.
        {"<@a.example,user@b.example>", "MatchFailed: RFC 2821 Path expected"},
        {"<@a.example,@b.example,user@c.example>", "MatchFailed: RFC 2821 Path expected"},
        {"<@a.example,:user@b.example>", "MatchFailed: RFC 2821 Path expected"},
        {"<user@example.com.>", "MatchFailed: RFC 2821 Ldh-str expected"},
    };
    // Both outputs are made non-empty first, so the checks below prove the parser clears them on
    // failure. This holds even when the local part parsed fine and only the domain failed.
    for (const auto& f : failures) {
        local = domain = "stale";
        EXPECT_EQ(run(f.text, in::rfc2821_path(local, domain)).error, f.error) << f.text;
        // Whatever part failed, no earlier value is left behind.
        EXPECT_EQ(local, "") << f.text;
        EXPECT_EQ(domain, "") << f.text;
    }

    // The empty path is offered as an alternative of its own.
    const in::rfc2821_path path(local, domain);
    const in::literal empty("<>");
    // The path fails on "<>", and alternate then matches the literal and consumes 2 bytes. That
    // only works if the path's partial read was given back.
    EXPECT_EQ(run("<>", in::alternate(path, empty)).consumed, 2);
    // An unclosed quote is reported as the atom failing, not as a quoted-string error.
    EXPECT_EQ(run("\"unterminated", in::rfc2821_localpart(local)).error,
              "MatchFailed: RFC 2821 Atom expected");

    // verbose puts its description and ": " in front of the inner error message.
    EXPECT_EQ(run("user", in::verbose(in::rfc2821_mailbox(local, domain), "parsing of e-mail addresses")).error,
              "MatchFailed: parsing of e-mail addresses: @ expected");
}

TEST(MailShimsTest, SameOutcomeWhateverTheBuffer)
{
    std::string a, b;
    // Both texts run to 200 bytes, far more than any trickle buffer below.
    const std::string quoted = "\"" + std::string(200, 'q');
    const std::string hyphens = "a" + std::string(200, '-');
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        // The quoted string fails far beyond the rewind history.
        {"<" + quoted + "\x01\"@example.com>", "MatchFailed: RFC 2821 Atom expected"},
        {"<" + quoted + ">", "MatchFailed: RFC 2821 Atom expected"},
        // Trailing hyphens beyond the rewind history cannot be given back.
        {"<user@" + hyphens + ".example>", "MatchFailed: RFC 2821 Ldh-str expected"},
        {"<user@" + std::string(100, 'b') + std::string(100, '-') + ">", "MatchFailed: > expected"},
        {"<" + std::string(150, 'x') + "@example.com>", ""},
    };
    // Each case runs once with one big buffer and then with 1-, 7- and 32-byte buffers; all four
    // runs must give the same error.
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.text, in::rfc2821_path(a, b)).error, c.error) << c.text;
        for (std::size_t trickle : {1, 7, 32})
            EXPECT_EQ(run(c.text, in::rfc2821_path(a, b), trickle).error, c.error) << trickle << c.text;
    }
}

TEST(MailShimsTest, AddressLiteralsInPathsHoldValidAddresses)
{
    std::string local, domain;
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"<user@[192.0.2.255]>", true},
        {"<user@[0.0.0.0]>", true},
        {"<user@[256.1.1.1]>", false},
        {"<user@[1.2.3.999]>", false},
        {"<user@[IPv6:::1]>", true},
        {"<user@[ipv6:2001:db8::ffff:192.0.2.1]>", true},
        {"<user@[IPv6:1:2:3:4:5:6:7:8]>", true},
        {"<user@[IPv6:zzzz]>", false},
        {"<user@[IPv6:1::2::3]>", false},
        {"<user@[IPv6:12345::1]>", false},
        {"<user@[IPv6:1:2:3:4:5:6:7:8:9]>", false},
        {"<user@[IPv6:::ffff:1.2.3.256]>", false},
        {"<user@[IPv6:::1.2.3.4:5]>", false},
        {"<user@[x-tag:anything]>", true},
        {"<@[10.0.0.1]:user@example.com>", true},
        {"<@[300.0.0.1]:user@example.com>", false},
    };
    // Address literals are range-checked inside paths, also in the source route, and the IPv6 tag
    // is matched in either case. Any refused literal gives the same "Domain expected" error.
    for (const auto& c : cases)
        EXPECT_EQ(run(c.text, in::rfc2821_path(local, domain)).error,
                  c.ok ? "" : "MatchFailed: RFC 2821 Domain expected")
            << c.text;
}

TEST(MailShimsTest, Domains)
{
    std::string d;
    const struct {
        const char* text;
        const char* stored;
        std::int64_t consumed;
    } accepted[] = {
        {"abc-.def", "abc", 3},
        {"a-b.c", "a-b.c", 5},
        {"_srv._tcp.example", "_srv._tcp.example", 17},
        {"[192.0.2.1]", "[192.0.2.1]", 11},
        {"[IPv6:::1]", "[IPv6:::1]", 10},
        {"[x:a\\]b]", "[x:a]b]", 8},
        {"[123:45]", "[123:45]", 8},
    };
    // The table pins down these cases. In "abc-.def" the label gives back its trailing hyphen, so
    // only "abc" is stored and 3 bytes are consumed. Underscores are allowed in labels. A quoted
    // pair in a general literal is stored without its backslash but with its brackets.
    for (const auto& a : accepted) {
        const Outcome o = run(a.text, in::rfc2821_domain(d));
        EXPECT_EQ(o.error, "") << a.text;
        EXPECT_EQ(d, a.stored) << a.text;
        EXPECT_EQ(o.consumed, a.consumed) << a.text;
    }
    EXPECT_EQ(run("example.com.", in::rfc2821_domain(d)).error, "MatchFailed: RFC 2821 Ldh-str expected");
    EXPECT_EQ(run("-abc", in::rfc2821_domain(d)).error, "MatchFailed: RFC 2821 Ldh-str expected");
    EXPECT_EQ(run("[1.2.3.4", in::rfc2821_domain(d)).error, "MatchFailed: RFC 2821 Domain expected");
    // A general literal needs a tag, a colon and at least one content byte; the next line shows an
    // empty content failing.
    EXPECT_EQ(run("[tag]", in::rfc2821_domain(d)).error, "MatchFailed: : expected");
    EXPECT_EQ(run("[tag:]", in::rfc2821_domain(d)).error, "MatchFailed: General address literal expected");

    std::list<std::string> names;
    // The list takes two names and returns 19 of the 20 bytes. The trailing comma, with no name
    // after it, is given back.
    EXPECT_EQ(parse("a.example,b.example,",
                    in::list_shim(names, &in::make_shim<in::rfc2821_domain_name, std::string>,
                                  in::literal(","))),
              19u);
    EXPECT_EQ(names, (std::list<std::string>{"a.example", "b.example"}));
}

TEST(MailShimsTest, SizeLimits)
{
    std::string a, b;
    const std::string long257(257, 'x');
    const struct {
        std::string text;
        std::size_t limit;
        const char* error;
    } cases[] = {
        {long257 + "@example.com", 100000, "SizeExceeded: Size limit exceeded: RFC 2821 Atom"},
        {"\"" + long257 + "\"@example.com", 100000,
         "SizeExceeded: Size limit exceeded: RFC 2821 Quoted-string content"},
        {"ab.cd@example.com", 2, "SizeExceeded: Size limit exceeded: RFC 2821 Dot-string"},
        {"ab.cd@example.com", 4, "SizeExceeded: Size limit exceeded: RFC 2821 Atom"},
        {"abcdef@xyz", 8, "SizeExceeded: Size limit exceeded: RFC 2821 Ldh-str"},
        // The domain has no room left, not even for its first character.
        {std::string(256, 'x') + "@a", 256, "SizeExceeded: Size limit exceeded: RFC 2821 Ldh-str"},
        {"abc@d", 3, "SizeExceeded: Size limit exceeded: RFC 2821 Ldh-str"},
        {"abc@[192.0.2.1]", 8, "SizeExceeded: Size limit exceeded: RFC 2821 Domain"},
        {"abc@[abcdef:1]", 8, "SizeExceeded: Size limit exceeded: General address literal"},
        {"abc@[ab:123456]", 8, "SizeExceeded: Size limit exceeded: General address literal"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(run(c.text, in::rfc2821_mailbox(a, b, c.limit)).error, c.error) << c.text;

    // The name as a whole keeps to the limit, also when its last label is a
    // single character.
    EXPECT_EQ(run("ab.cd", in::rfc2821_domain_name(a, 2)).error,
              "SizeExceeded: Size limit exceeded: RFC 2821 domain-name");
    // "aaaa." already uses 5, so the one-byte last label fails; "aaa.b" just fits.
    EXPECT_EQ(run("aaaa.b", in::rfc2821_domain_name(a, 5)).error,
              "SizeExceeded: Size limit exceeded: RFC 2821 Ldh-str");
    EXPECT_EQ(run("aaa.b", in::rfc2821_domain_name(a, 5)).error, "");
    // A label checks its limit from its first character on.
    EXPECT_EQ(run("a", in::rfc2821_ldh_string(a, 0)).error, "SizeExceeded: Size limit exceeded: RFC 2821 Ldh-str");
    EXPECT_EQ(run("ab", in::rfc2821_ldh_string(a, 1)).error, "SizeExceeded: Size limit exceeded: RFC 2821 Ldh-str");
    EXPECT_EQ(run("a", in::rfc2821_ldh_string(a, 1)).error, "");
}

TEST(MailShimsTest, QuotedPairsAndTextRefuseControlBytes)
{
    std::string t;
    const struct {
        std::string text;
        const char* error;
        const char* stored;
    } atoms[] = {
        {"a\\ b", "", "a b"},
        {"a\\\"b", "", "a\"b"},
        {"a\\\rb", "MatchFailed: RFC 2821 Quoted-pair expected", nullptr},
        {"a\\\nb", "MatchFailed: RFC 2821 Quoted-pair expected", nullptr},
        {std::string("a\\\0b", 4), "MatchFailed: RFC 2821 Quoted-pair expected", nullptr},
        {"a\\\x7f", "MatchFailed: RFC 2821 Quoted-pair expected", nullptr},
        {"a\\", "MatchFailed: RFC 2821 Quoted-pair expected", nullptr},
    };
    // The two accepted cases store the escaped byte without its backslash. A backslash followed by
    // CR, LF, NUL, DEL or end of input is refused.
    for (const auto& a : atoms) {
        EXPECT_EQ(run(a.text, in::rfc2821_atom(t)).error, a.error) << a.text;
        if (a.stored) {
            EXPECT_EQ(t, a.stored);
        }
    }

    EXPECT_EQ(run("\"a\\\r\nb\"", in::rfc2821_quoted_string(t)).error,
              "MatchFailed: RFC 2821 Quoted-pair expected");
    // Tab, a control byte, CR and DEL are refused raw inside quotes, giving the quoted-string
    // error rather than the quoted-pair one.
    for (const char* raw : {"\"a\tb\"", "\"a\x01z\"", "\"a\rb\"", "\"a\x7f\""})
        EXPECT_EQ(run(raw, in::rfc2821_quoted_string(t)).error,
                  "MatchFailed: RFC 2821 Quoted-string expected") << raw;
    EXPECT_EQ(run("\"\"", in::rfc2821_quoted_string(t)).error, "");

    std::string tag;
    EXPECT_EQ(run("x:a\\\nb", in::general_address_literal(tag, t)).error,
              "MatchFailed: RFC 2821 Quoted-pair expected");
    // Control bytes and spaces are not dtext, so an unescaped one makes the whole literal fail as
    // a Domain.
    EXPECT_EQ(run("[x:a\x01]", in::rfc2821_domain(t)).error, "MatchFailed: RFC 2821 Domain expected");
    EXPECT_EQ(run("[x:a b]", in::rfc2821_domain(t)).error, "MatchFailed: RFC 2821 Domain expected");

    // Checks both classifiers against their byte ranges for every value 0 to 255.
    for (int c = 0; c < 256; ++c) {
        EXPECT_EQ(in::rfc2821_isqtext(c), c >= 32 && c <= 126 && c != '"' && c != '\\') << c;
        EXPECT_EQ(in::rfc2821_isdtext(c), c >= 33 && c <= 126 && c != '[' && c != ']' && c != '\\')
            << c;
    }
    EXPECT_TRUE(in::rfc2821_isatext('!'));
    EXPECT_FALSE(in::rfc2821_isatext('.'));
    EXPECT_FALSE(in::rfc2821_isatext('@'));
    // -1 lies outside the byte range and is not atext.
    EXPECT_FALSE(in::rfc2821_isatext(-1));
}

TEST(MailShimsTest, AddressLiterals)
{
    std::string t;
    const struct {
        const char* text;
        bool ok;
    } v4[] = {{"999.1.2.3", true}, {"1.2.3", false}, {"1..2.3", false}, {"1234.1.1.1", false}};
    // On its own this parser checks only shape: four groups of 1 to 3 digits. It takes a group of
    // 999, while paths refuse groups above 255.
    for (const auto& c : v4) {
        EXPECT_EQ(run(c.text, in::ipv4_address_literal(t)).error.empty(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(t, c.text);
        }
    }
    EXPECT_EQ(run("a", in::ipv4_address_literal(t)).error, "MatchFailed: IPv4 address literal expected");

    // The double colon stands for one group or more, at the start, inside
    // or at the end alike.
    const char* accepted[] = {"::", "1::", "::ffff:1.2.3.4", "1:2:3:4:5:6:7:8",
                              "1:2:3:4:5:6::", "1::2:3:4:5:6:7", "1:2:3:4:5:6:1.2.3.4", "fe80::1",
                              "::1:2:3:4:5:6:7", "1:2:3:4:5:6:7::", "1:2:3::4:5:6:7"};
    // Each accepted text must be consumed in full and stored as written.
    for (const char* text : accepted) {
        const Outcome o = run(text, in::ipv6_address_literal(t));
        EXPECT_EQ(o.error, "") << text;
        EXPECT_EQ(t, text);
        EXPECT_EQ(o.consumed, static_cast<std::int64_t>(std::string(text).size())) << text;
    }
    const char* refused[] = {"1:2:3:4:5:6:7:8::", "1:2:3:4:5:6:7:8:9", ":1", "1:2", "1::2::3",
                             "1:2:3:4:5:6:7", "1::2:3:4:5:6:1.2.3.4", "x", "::1:2:3:4:5:6:7:8",
                             "1::2:3:4:5:6:7:8"};
    for (const char* text : refused)
        EXPECT_EQ(run(text, in::ipv6_address_literal(t)).error, "MatchFailed: IPv6 address literal expected")
            << text;
}

TEST(MailShimsTest, XtextAndBase64)
{
    std::string t;
    // "+41" decodes to one byte, and the parse stops at "=", which xtext does not take, after 5
    // bytes.
    Outcome o = run("a+41b=x", in::rfc3461_xtext(t, 100));
    EXPECT_EQ(o.error, "");
    EXPECT_EQ(t, "aAb");
    EXPECT_EQ(o.consumed, 5);
    // A bad or truncated hex pair is a ParseFailed, not a MatchFailed, once the "+" has been
    // matched.
    EXPECT_EQ(run("+G1", in::rfc3461_xtext(t, 100)).error, "ParseFailed: invalid RFC 3461 hexchar");
    EXPECT_EQ(run("+4", in::rfc3461_xtext(t, 100)).error, "ParseFailed: invalid RFC 3461 hexchar");
    EXPECT_EQ(run(" a", in::rfc3461_xtext(t, 100)).error, "MatchFailed: RFC 3461 xtext expected");
    EXPECT_EQ(run("abcd", in::rfc3461_xtext(t, 3)).error, "SizeExceeded: Size limit exceeded: RFC 3461 xtext");

    const struct {
        const char* text;
        std::size_t limit;
        const char* error;
        const char* stored;
    } b64[] = {
        {"QUJD==x", UNBOUNDED, "", "QUJD=="},
        {"==", 0, "", ""},
        {"==", UNBOUNDED, "", "=="},
        {"QUJD", 0, "SizeExceeded: Size limit exceeded: Sequence", nullptr},
        {"QUJDRA==", 6, "", "QUJDRA"},
        {"QUJDRA=", 7, "", "QUJDRA="},
        {"QUJDRA", 3, "SizeExceeded: Size limit exceeded: Sequence", nullptr},
    };
    // Data characters beyond the limit raise SizeExceeded, but padding beyond it is just left
    // unread. So "==" under limit 0 succeeds with nothing stored, and limit 6 keeps only the six
    // data characters.
    for (const auto& c : b64) {
        EXPECT_EQ(run(c.text, in::base64_string(t, c.limit)).error, c.error) << c.text;
        if (c.stored) {
            EXPECT_EQ(t, c.stored) << c.text;
        }
    }
}

TEST(MailShimsTest, Printers)
{
    // Quote and backslash are escaped with a backslash inside the quotes.
    EXPECT_EQ(print(out::rfc2821_quoted_string("a\"b\\c")), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(print(out::rfc2821_path("user.name", "example.com")), "<user.name@example.com>");
    // An empty local part is printed as an empty quoted string; a local part holding "@" is quoted
    // too.
    EXPECT_EQ(print(out::rfc2821_path("", "x")), "<\"\"@x>");
    EXPECT_EQ(print(out::rfc2821_path("a@b", "[192.0.2.1]")), "<\"a@b\"@[192.0.2.1]>");
    // "+", "=", space and the high byte are written as "+" and two uppercase hex digits.
    EXPECT_EQ(print(out::rfc3461_xtext("a+b=c d\xff")), "a+2Bb+3Dc+20d+FF");

    // Printed paths parse back to the same parts.
    std::string local, domain;
    const std::string printed = print(out::rfc2821_path("we\"ird\\ one", "example.com"));
    EXPECT_EQ(run(printed, in::rfc2821_path(local, domain)).error, "");
    EXPECT_EQ(local, "we\"ird\\ one");
    EXPECT_EQ(domain, "example.com");
}

TEST(MailShimsTest, PrintedPathsReadBackToTheSameValues)
{
    const struct {
        const char* localpart;
        const char* domain;
        const char* printed;
    } cases[] = {
        {".a", "example.com", "<\".a\"@example.com>"},
        {"a.", "example.com", "<\"a.\"@example.com>"},
        {"a..b", "example.com", "<\"a..b\"@example.com>"},
        {"", "example.com", "<\"\"@example.com>"},
        {"a.b", "example.com", "<a.b@example.com>"},
        {"x", "[1:\\5]", "<x@[1:\\\\5]>"},
        {"x", "[tag:a]b c]", "<x@[tag:a\\]b\\ c]>"},
        {"x", "[IPv6:::1]", "<x@[IPv6:::1]>"},
    };
    for (const auto& c : cases) {
        // The parse below writes into the same variables it printed from, so the second round
        // prints parsed values.
        std::string local = c.localpart, domain = c.domain;
        // Two round trips: nothing drifts.
        for (int round = 0; round < 2; ++round) {
            const std::string printed = print(out::rfc2821_path(local, domain));
            EXPECT_EQ(printed, c.printed);
            EXPECT_EQ(run(printed, in::rfc2821_path(local, domain)).error, "") << printed;
            EXPECT_EQ(local, c.localpart);
            EXPECT_EQ(domain, c.domain);
        }
    }

    // Values that would not read back are refused, and nothing is printed.
    const struct {
        std::string localpart;
        std::string domain;
    } refused[] = {
        {"a\tb", "example.com"},      {"caf\xc3\xa9", "example.com"}, {std::string(257, 'x'), "example.com"},
        {"user", ""},                {"user", "a b"},               {"user", "abc-"},
        {"user", "example.com."},    {"user", "[999.1.1.1]"},       {"user", "[IPv6:zzzz]"},
        {"user", "[x:\x01]"},        {"user", "[nocolon]"},         {"user", "[1.2.3.4:5]"},
    };
    // Each printer must throw before any byte reaches the stream; the flush after the throw proves
    // the buffer held nothing.
    for (const auto& r : refused) {
        std::string text;
        StringDevice device(text, OPEN_WRITE);
        OutputStream stream(device);
        EXPECT_THROW(stream << out::rfc2821_path(r.localpart, r.domain), debug::InvalidArgumentException)
            << r.localpart << "@" << r.domain;
        stream.flush();
        EXPECT_EQ(text, "");
    }
}

TEST(MailShimsTest, PathsPrintOnlyWithinThePathLimit)
{
    const std::string label(63, 'l');
    // 3 labels of 63 bytes plus 2 dots make 191 bytes.
    const std::string domain191 = label + "." + label + "." + label;
    // 256 characters of local part and domain print and read back, whatever
    // escapes make of them as written.
    for (const auto& fits : {std::make_pair(std::string(65, 'a'), domain191),
                             std::make_pair(std::string(245, '"'), std::string("example.org")),
                             std::make_pair(std::string(247, '\\'), std::string("[1.2.3.4]"))}) {
        const std::string printed = print(out::rfc2821_path(fits.first, fits.second));
        std::string local, domain;
        EXPECT_EQ(run(printed, in::rfc2821_path(local, domain)).error, "") << printed;
        EXPECT_EQ(local, fits.first);
        EXPECT_EQ(domain, fits.second);
    }
    // One more is refused, and nothing is printed.
    for (const auto& over : {std::make_pair(std::string(66, 'a'), domain191),
                             std::make_pair(std::string(246, '"'), std::string("example.org")),
                             std::make_pair(std::string(248, '\\'), std::string("[1.2.3.4]"))}) {
        std::string text;
        StringDevice device(text, OPEN_WRITE);
        OutputStream stream(device);
        EXPECT_THROW(stream << out::rfc2821_path(over.first, over.second), debug::InvalidArgumentException)
            << over.first.size() << " + " << over.second;
        stream.flush();
        EXPECT_EQ(text, "");
    }
}

TEST(MailShimsTest, PrintersRefuseLineBreaksAndNul)
{
    const std::string nul("a\0b", 3);
    const std::string crlf = "x>\r\nRCPT TO:<y";
    const struct {
        const char* name;
        // The lambdas capture nothing, so they convert to plain function pointers.
        std::string (*print)(const std::string&);
    } printers[] = {
        {"path local part", [](const std::string& v) { return print(out::rfc2821_path(v, "example.com")); }},
        {"path domain", [](const std::string& v) { return print(out::rfc2821_path("user", v)); }},
        {"quoted string", [](const std::string& v) { return print(out::rfc2821_quoted_string(v)); }},
        {"xtext", [](const std::string& v) { return print(out::rfc3461_xtext(v)); }},
    };
    // Each printer is tried with a CR LF that would end the line and start another command, an
    // embedded NUL, a lone LF and a trailing CR.
    for (const auto& p : printers)
        for (const std::string& bad : {crlf, nul, std::string("\n"), std::string("a\r")})
            EXPECT_THROW(p.print(bad), debug::InvalidArgumentException) << p.name;

    // Nothing reaches the stream.
    std::string text;
    StringDevice device(text, OPEN_WRITE);
    OutputStream stream(device);
    EXPECT_THROW(stream << out::rfc2821_path(crlf, "x"), debug::InvalidArgumentException);
    stream.flush();
    EXPECT_EQ(text, "");
}
