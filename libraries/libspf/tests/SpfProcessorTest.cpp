/*
 * Tests SpfProcessor::checkHost against a DNS server started afresh for each test from JSON zones.
 * Zone 0 holds most names, and zones 1 to 4 give example.org's explanation target other contents.
 * check() builds a new resolver and processor per call and renders the result, a FAIL with its
 * explanation, or the class and text of an error. queries() reads the server log to prove which
 * names were or were not asked, and so shows lookup limits and evaluation order.
 */
#include "libspf/SpfProcessor.h"

#include "libbase/UniquePtr.h"
#include "libnet/EmailAddress.h"
#include "libspf/Exceptions.h"
#include "libspf/SpfSettings.h"
#include "libspf/tests/SpfDnsServer.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace spf {
namespace {

// A label of 64 bytes: DNS cannot carry it.
const std::string LONG_LABEL = "a123456789012345678901234567890123456789012345678901234567890123";

// aTerms(2, "n") gives " a:n1.example a:n2.example", each entry with its leading blank.
std::string aTerms(int count, const std::string& prefix)
{
    std::string terms;
    for (int i = 1; i <= count; ++i)
        terms += " a:" + prefix + std::to_string(i) + ".example";
    return terms;
}

std::string twelveMx()
{
    std::string text = "\"mx12.example\": [{\"TXT\": \"v=spf1 mx -all\"}";
    std::string hosts;
    for (int i = 1; i <= 12; ++i) {
        const std::string host = "mx" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".mx12.example";
        text += ", {\"MX\": [" + std::to_string(i) + ", \"" + host + "\"]}";
        hosts += ", \"" + host + "\": [{\"A\": \"192.0.2." + std::to_string(100 + i) + "\"}]";
    }
    return text + "]" + hosts;
}

// six.example includes five1 to five6, and each of those holds five a terms named x<i>-1 to
// x<i>-5.
std::string includesOfFive()
{
    std::string record = "\"six.example\": [{\"TXT\": \"v=spf1";
    std::string included;
    for (int i = 1; i <= 6; ++i) {
        record += " include:five" + std::to_string(i) + ".example";
        included += ", \"five" + std::to_string(i) + ".example\": [{\"TXT\": \"v=spf1" +
                    aTerms(5, "x" + std::to_string(i) + "-") + "\"}]";
    }
    return record + " -all\"}]" + included;
}

// Zone 0 holds most names; zones 1 to 4 give example.org's explanation
// target other contents.
std::string zones()
{
    const std::string main = R"({
        "fail.example": [{"TXT": "v=spf1 -all"}, {"TXT": "unrelated text"}],
        "two.example": [{"TXT": "v=spf1 -all"}, {"TXT": "V=SPF1 +all"}],
        "spf10.example": [{"TXT": "v=spf10 -all"}],
        "bare.example": [{"TXT": "v=spf1"}],
        "blanks.example": [{"TXT": "v=spf1   "}],
        "split.example": [{"TXT": ["v=spf1 ip4:192.0.2.0/24", " -all"]}],
        "noparse.example": [{"TXT": "v=spf1 foo"}],
        "slow.example": ["TIMEOUT"],
        "ten.example": [{"TXT": "v=spf1)" + aTerms(10, "n") + R"( -all"}],
        "eleven.example": [{"TXT": "v=spf1)" + aTerms(11, "n") + R"( -all"}],
        "redirect.example": [{"TXT": "v=spf1 redirect=target.example ip4:192.0.2.1"}],
        "target.example": [{"TXT": "v=spf1 -all exp=why.target.example"}],
        "why.target.example": [{"TXT": "target says no to %{i}"}],
        "self.example": [{"TXT": "v=spf1 redirect=self.example ~all"}],
        "dual.example": [{"TXT": "v=spf1 a/24//64 -all"}, {"A": "192.0.2.10"}, {"AAAA": "2001:db8:1::1"}],
        "mxdual.example": [{"TXT": "v=spf1 mx//64 -all"}, {"MX": [10, "mail.mxdual.example"]}],
        "mail.mxdual.example": [{"A": "192.0.2.20"}, {"AAAA": "2001:db8:5::1"}],
        "charset.example": [{"TXT": "v=spf1 moo.cow-far_out=man:dog/cat ip4:192.0.2.1 -all"}],
        "badname.example": [{"TXT": "v=spf1 a:)" + LONG_LABEL + R"(.example mx:)" + LONG_LABEL +
                             R"(.example -all"}],
        "plain.example": [{"TXT": "v=spf1 a -all"}, {"A": "192.0.2.30"}],
        "incl.example": [{"TXT": "v=spf1 include:plain.example -all"}],
        "a24.example": [{"TXT": "v=spf1 a/24 -all"}, {"A": "192.0.2.10"}, {"AAAA": "2001:db8::10"}],
        "a0.example": [{"TXT": "v=spf1 a/0 -all"}, {"A": "192.0.2.10"}],
        "a0none.example": [{"TXT": "v=spf1 a/0 -all"}],
        "mx2.example": [{"TXT": "v=spf1 mx -all"}, {"MX": [10, "noaddr.mx2.example"]},
                        {"MX": [20, "host.mx2.example"]}],
        "host.mx2.example": [{"A": "192.0.2.40"}],
        "mx6.example": [{"TXT": "v=spf1 mx -all"}, {"MX": [10, "host6.mx6.example"]}],
        "host6.mx6.example": [{"A": "192.0.2.60"}, {"AAAA": "2001:db8:6::1"}],
        "ptr.example": [{"TXT": "v=spf1 ptr:example.org -all"}],
        "ptrother.example": [{"TXT": "v=spf1 ptr:other.example -all"}],
        "1.2.0.192.in-addr.arpa": [{"PTR": "mail.example.org"}],
        "mail.example.org": [{"A": "192.0.2.1"}],
        "2.2.0.192.in-addr.arpa": [{"PTR": "mail2.example.org"}],
        "mail2.example.org": [{"A": "192.0.2.99"}],
        "3.2.0.192.in-addr.arpa": ["TIMEOUT"],
        "incnone.example": [{"TXT": "v=spf1 include:nospf.example -all"}],
        "nospf.example": [{"A": "192.0.2.1"}],
        "incfail.example": [{"TXT": "v=spf1 include:fail.example ip4:192.0.2.50 -all"}],
        "exists.example": [{"TXT": "v=spf1 exists:slow.example -all"}],
        "existsbroken.example": [{"TXT": "v=spf1 exists:broken.example -all"}],
        "broken.example": ["SERVFAIL"],
        "existsnx.example": [{"TXT": "v=spf1 exists:nowhere.example -all"}],
        "existsno4.example": [{"TXT": "v=spf1 exists:host6.only6.example -all"}],
        "host6.only6.example": [{"AAAA": "2001:db8:6::1"}],
        "existsyes.example": [{"TXT": "v=spf1 exists:host.mx2.example -all"}],
        "existslong.example": [{"TXT": "v=spf1 exists:)" + LONG_LABEL + R"(.example -all"}],
        "atime.example": [{"TXT": "v=spf1 a:slow.example -all"}],
        "cidr.example": [{"TXT": "v=spf1 ip4:192.0.2.1 a/256"}],
        "badinclude.example": [{"TXT": "v=spf1 ip4:192.0.2.1 include:a..b"}],
        "example.org": [{"TXT": "v=spf1 -all exp=explain.example"}],
        "explain.example": [{"TXT": "Go away %{i}"}],
        "long.example": [{"TXT": "v=spf1 -all exp=long.exp.example"}],
        "long.exp.example": [{"TXT": ")" + std::string(364, 'w') + R"("}],
        "longer.example": [{"TXT": "v=spf1 -all exp=long.exp.example"}],
        "badexp.example": [{"TXT": "v=spf1 -all exp=%{x}.example"}],
        )" + twelveMx() + ", " + includesOfFive() + "}";
    // Zone 1's target has only an A record, zone 2's has two TXT records, zone 3's text holds CR
    // LF, and zone 4's times out.
    return "[" + main + R"(,
        {"example.org": [{"TXT": "v=spf1 -all exp=explain.example"}], "explain.example": [{"A": "192.0.2.1"}]},
        {"example.org": [{"TXT": "v=spf1 -all exp=explain.example"}],
         "explain.example": [{"TXT": "one"}, {"TXT": "two"}]},
        {"example.org": [{"TXT": "v=spf1 -all exp=explain.example"}],
         "explain.example": [{"TXT": "line\r\n250 forged"}]},
        {"example.org": [{"TXT": "v=spf1 -all exp=explain.example"}], "explain.example": ["TIMEOUT"]}
    ])";
}

class SpfProcessorTest : public testing::Test {
protected:
    void SetUp() override
    {
        // SetUp runs for each test, so every test has its own server, and query counts start at
        // zero.
        server.reset(new test::SpfDnsServer(zones()));
        settings.hostDomain = net::DomainName("receiver.example");
    }

    // The result of the domain's record for the client and the sender user
    // at the domain; for FAIL a blank and the explanation follow; errors
    // give their class and text.
    std::string check(const std::string& domain, const std::string& client, std::size_t zone = 0)
    {
        // A fresh resolver per check keeps DNS caching from hiding queries. The sender is always
        // user at the checked domain, and the HELO name is mail.example.org.
        const base::UniquePtr<dns::Resolver> resolver = files.resolver(server->port(zone));
        const net::IpAddress ip(client);
        SpfProcessor processor(*resolver, settings, "mail.example.org", ip);
        try {
            const SpfResult result =
                processor.checkHost(ip, net::EmailAddress("user", domain), net::DomainName(domain));
            // FAIL is followed by a blank and the explanation; other results stand alone.
            return toString(result) + (result == FAIL ? " " + processor.getExp() : std::string());
        } catch (const PermanentError& e) {
            return "PermanentError: " + e.message();
        } catch (const TemporaryError& e) {
            return "TemporaryError: " + e.message();
        }
    }

    int queries(const std::string& name, const std::string& type = "*") { return server->queries(name, type); }

    test::SpfResolverFiles files;
    base::UniquePtr<test::SpfDnsServer> server;
    SpfSettings settings;
};

// GTEST_SKIP returns from the test body, so a test using this macro stops before it touches the
// server's ports.
#define START()                                    \
    do {                                           \
        if (!server->started())                    \
            GTEST_SKIP() << server->failure();     \
    } while (0)

// Tests complete it with the domain and a closing quote.
const std::string DEFAULT_FAIL = "FAIL The SPF check fails for domain '";

TEST_F(SpfProcessorTest, SelectsTheOneSpfRecordOfADomain)
{
    START();
    EXPECT_EQ(DEFAULT_FAIL + "fail.example'", check("fail.example", "192.0.2.1"));
    // "V=SPF1" counts as an SPF record as well, so two.example has two and fails.
    EXPECT_EQ("PermanentError: more than one SPF record found", check("two.example", "192.0.2.1"));
    // "v=spf10" is no SPF record, so the domain has none.
    EXPECT_EQ("NONE", check("spf10.example", "192.0.2.1"));
    EXPECT_EQ("NEUTRAL", check("bare.example", "192.0.2.1"));
    EXPECT_EQ("NEUTRAL", check("blanks.example", "192.0.2.1"));
    // The TXT strings are joined without an added blank: "…/24" followed by " -all".
    EXPECT_EQ("PASS", check("split.example", "192.0.2.5"));
    EXPECT_EQ(DEFAULT_FAIL + "split.example'", check("split.example", "198.51.100.5"));
    EXPECT_EQ("NONE", check("nowhere.example", "192.0.2.1"));
    // A name with a 64-byte label gives NONE rather than an error.
    EXPECT_EQ("NONE", check(LONG_LABEL + ".example", "192.0.2.1"));
    EXPECT_EQ("PermanentError: error while parsing the SPF record", check("noparse.example", "192.0.2.1"));
    EXPECT_EQ("TemporaryError: DNS lookup error or DNS query timeout", check("slow.example", "192.0.2.1"));
    EXPECT_EQ(DEFAULT_FAIL + "ten.example'", check("ten.example", "192.0.2.1"));
    // Eleven a terms exceed the limit of ten.
    EXPECT_EQ("PermanentError: too many terms which do a DNS lookup", check("eleven.example", "192.0.2.1"));
    // n11.example is never asked.
    EXPECT_EQ(0, queries("n11.example"));
}

TEST_F(SpfProcessorTest, RedirectsDualLengthsModifierNamesAndBadTargets)
{
    START();
    // The mechanisms before a redirect count; the redirect only when none
    // matched, with the target's explanation.
    EXPECT_EQ("PASS", check("redirect.example", "192.0.2.1"));
    // The target's explanation is used, but the prefix names the domain first checked.
    EXPECT_EQ("FAIL The domain 'redirect.example' explains: target says no to 192.0.2.2",
              check("redirect.example", "192.0.2.2"));
    // "all" decides before the redirect is followed: no loop.
    EXPECT_EQ("SOFTFAIL", check("self.example", "192.0.2.1"));
    EXPECT_EQ(1, queries("self.example", "TXT"));

    EXPECT_EQ("PASS", check("dual.example", "192.0.2.200"));
    EXPECT_EQ("PASS", check("dual.example", "2001:db8:1::ffff"));
    EXPECT_EQ(DEFAULT_FAIL + "dual.example'", check("dual.example", "2001:db8:2::1"));
    EXPECT_EQ(DEFAULT_FAIL + "dual.example'", check("dual.example", "198.51.100.1"));
    EXPECT_EQ("PASS", check("mxdual.example", "2001:db8:5::99"));
    EXPECT_EQ(DEFAULT_FAIL + "mxdual.example'", check("mxdual.example", "192.0.2.21"));

    // An unknown modifier with dots, dashes, underscores, a colon and a slash is read and ignored.
    EXPECT_EQ("PASS", check("charset.example", "192.0.2.1"));
    // A target DNS cannot carry is no match, not a TempError.
    EXPECT_EQ(DEFAULT_FAIL + "badname.example'", check("badname.example", "192.0.2.1"));
}

TEST_F(SpfProcessorTest, MechanismsAskDnsAsTheRecordSays)
{
    START();
    // "a" without argument: the current domain, also inside an include.
    EXPECT_EQ("PASS", check("plain.example", "192.0.2.30"));
    EXPECT_EQ("PASS", check("incl.example", "192.0.2.30"));
    // The bare "a" inside the include asks plain.example, never the including domain.
    EXPECT_EQ(0, queries("incl.example", "A"));
    EXPECT_EQ("PASS", check("a24.example", "192.0.2.200"));
    EXPECT_EQ("PASS", check("a24.example", "2001:db8::10"));
    // /24 applies only to IPv4; the IPv6 client needs the exact address 2001:db8::10.
    EXPECT_EQ(DEFAULT_FAIL + "a24.example'", check("a24.example", "2001:db8::11"));
    // /0 matches every IPv4 client of a domain with an address.
    EXPECT_EQ("PASS", check("a0.example", "198.51.100.1"));
    EXPECT_EQ(DEFAULT_FAIL + "a0none.example'", check("a0none.example", "198.51.100.1"));

    EXPECT_EQ("PASS", check("mx2.example", "192.0.2.40"));
    EXPECT_EQ("PASS", check("mx12.example", "192.0.2.110"));
    EXPECT_EQ(DEFAULT_FAIL + "mx12.example'", check("mx12.example", "192.0.2.111"));
    EXPECT_EQ(0, queries("mx11.mx12.example"));
    EXPECT_EQ(0, queries("mx12.mx12.example"));
    // For an IPv6 client only AAAA records of the MX host are asked.
    EXPECT_EQ("PASS", check("mx6.example", "2001:db8:6::1"));
    EXPECT_EQ(0, queries("host6.mx6.example", "A"));

    EXPECT_EQ("PASS", check("ptr.example", "192.0.2.1"));
    EXPECT_EQ(DEFAULT_FAIL + "ptr.example'", check("ptr.example", "192.0.2.2"));
    EXPECT_EQ(DEFAULT_FAIL + "ptrother.example'", check("ptrother.example", "192.0.2.1"));
    EXPECT_EQ(DEFAULT_FAIL + "ptr.example'", check("ptr.example", "192.0.2.3"));

    // An included domain without an SPF record is a PermanentError.
    EXPECT_EQ("PermanentError: no SPF record found or the domain is malformed",
              check("incnone.example", "192.0.2.1"));
    // An included FAIL is not a match, so evaluation goes on to ip4.
    EXPECT_EQ("PASS", check("incfail.example", "192.0.2.50"));
    EXPECT_EQ("TemporaryError: DNS lookup error or DNS query timeout", check("atime.example", "192.0.2.1"));

    // Include terms and the terms of the included records share one count.
    EXPECT_EQ("PermanentError: too many terms which do a DNS lookup", check("six.example", "192.0.2.1"));
    EXPECT_EQ(1, queries("x2-3.example", "A"));
    EXPECT_EQ(0, queries("x2-4.example"));
    EXPECT_EQ(0, queries("five3.example"));

    // Every directive is built before the first is tried.
    EXPECT_EQ("PermanentError: invalid CIDR in 'a' term", check("cidr.example", "192.0.2.1"));
    EXPECT_EQ("PermanentError: invalid domain a..b in 'include' term", check("badinclude.example", "192.0.2.1"));
}

TEST_F(SpfProcessorTest, ExistsFailsOnlyOnAnAnswerThatTheNameHasNoAddress)
{
    START();
    const std::string TEMP_ERROR = "TemporaryError: DNS lookup error or DNS query timeout";
    const struct {
        const char* domain;
        const char* client;
        std::string expected;
    } cases[] = {
        // A slow or failing server must not turn "-all" into a rejection.
        {"exists.example", "192.0.2.1", TEMP_ERROR},
        {"existsbroken.example", "192.0.2.1", TEMP_ERROR},
        {"existsnx.example", "192.0.2.1", DEFAULT_FAIL + "existsnx.example'"},
        {"existsno4.example", "2001:db8:6::1", DEFAULT_FAIL + "existsno4.example'"},
        {"existslong.example", "192.0.2.1", DEFAULT_FAIL + "existslong.example'"},
        // The A record counts whatever the client's family.
        {"existsyes.example", "198.51.100.1", "PASS"},
        {"existsyes.example", "2001:db8:9::1", "PASS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, check(c.domain, c.client)) << c.domain << " " << c.client;
}

TEST_F(SpfProcessorTest, ExplanationsArePublishedPrintableTextsOrTheDefault)
{
    START();
    // Zone 0's explanation text "Go away %{i}" is expanded with the client.
    EXPECT_EQ("FAIL The domain 'example.org' explains: Go away 192.0.2.1", check("example.org", "192.0.2.1"));
    EXPECT_EQ("FAIL The SPF check fails for domain 'example.org'", check("example.org", "192.0.2.1", 1));
    EXPECT_EQ("FAIL The SPF check fails for domain 'example.org'", check("example.org", "192.0.2.1", 2));
    // A line end from another party's record would forge reply lines.
    EXPECT_EQ("FAIL The SPF check fails for domain 'example.org'", check("example.org", "192.0.2.1", 3));
    EXPECT_EQ("FAIL The SPF check fails for domain 'example.org'", check("example.org", "192.0.2.1", 4));
    // At most 400 characters, the prefix included.
    const std::string kept = check("long.example", "192.0.2.1");
    EXPECT_EQ(405u, kept.size()) << kept;
    // longer.example is two characters longer, which gives 402 > 400, so the default text is used.
    EXPECT_EQ(DEFAULT_FAIL + "longer.example'", check("longer.example", "192.0.2.1"));
    // The unknown %{x} in the exp target leaves the default text.
    EXPECT_EQ(DEFAULT_FAIL + "badexp.example'", check("badexp.example", "192.0.2.1"));
}

TEST(SpfProcessorConstruction, RefusesAHeloNameWithAnEmptyLabel)
{
    test::SpfResolverFiles files;
    const base::UniquePtr<dns::Resolver> resolver = files.resolver(1);
    const SpfSettings settings;
    // The HELO name is checked in the constructor, before any DNS question.
    EXPECT_THROW(SpfProcessor(*resolver, settings, "mail..example", net::IpAddress("192.0.2.1")),
                 debug::InvalidArgumentException);
}

} // namespace
} // namespace spf
} // namespace tamrix
