/*
 * Tests the SPF macro expander and the DomainValidator that supplies its %{p} name. Each
 * MacroExpanderTest case builds a fresh validator and expander with the same fixed sender, domain,
 * HELO name and host domain, then compares the expanded text, or the text of a PermanentError,
 * with the expected string. DomainValidatorTest starts a test DNS server from JSON zones in SetUp
 * and builds its resolver only when the server started. Every test that uses it must therefore
 * check started() before it touches the resolver. The last test checks that the validator's
 * constructor rejects a HELO name with an empty label.
 */
#include "libspf/MacroExpander.h"

#include "libbase/Timestamp.h"
#include "libbase/UniquePtr.h"
#include "libdebug/tests/MessageOf.h"
#include "libspf/DomainValidator.h"
#include "libspf/Exceptions.h"
#include "libspf/tests/SpfDnsServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace tamrix {
namespace spf {
namespace {

using debug::test::messageOf;

// No question is asked unless a text holds %{p}: the resolver points at a
// port where nothing answers.
class MacroExpanderTest : public testing::Test {
protected:
    // The client 192.0.2.3 (or the given one), the sender strong-bad at
    // email.example (or the given local part), the domain email.example, the
    // HELO name mx.email.example and the host domain mail.receiver.example.
    std::string expand(const std::string& text, bool explanation = false, const std::string& client = "192.0.2.3",
                       const std::string& localpart = "strong-bad")
    {
        // The client's family decides the IP macros: an IPv4 text gives "in-addr" for %{v} and
        // dotted decimal for %{i}, while an IPv6 text gives "ip6" and nibbles.
        const net::IpAddress ip(client);
        const net::EmailAddress sender(localpart, "email.example");
        const net::DomainName domain("email.example");
        const net::DomainName host("mail.receiver.example");
        const net::DomainName helo("mx.email.example");
        // A new validator per call means no looked-up name is carried from one expansion to the
        // next.
        DomainValidator validator(*resolver, helo.toString(), ip);
        const MacroExpander expander(validator, ip, sender, domain, host, helo);
        // Turning PermanentError into a string lets the tables below hold expected failures next
        // to ordinary expansions.
        try {
            return expander.expand(text, explanation);
        } catch (const PermanentError& e) {
            return "PermanentError: " + e.message();
        }
    }

    // files must stay declared before resolver: members are initialized in declaration order, and
    // resolver is made by calling files.
    test::SpfResolverFiles files;
    base::UniquePtr<dns::Resolver> resolver = files.resolver(1);
};

TEST_F(MacroExpanderTest, DomainSpecsOfAnIpv4Client)
{
    // Digits keep the rightmost labels, so %{d1} of email.example is "example", and a count at or
    // above the number of labels keeps them all. r reverses, and the characters after the letter
    // are split delimiters joined back with dots: %{l1r-} splits strong-bad into strong and bad,
    // reverses that to bad and strong, and keeps the last one, "strong". Outside explanations c, r
    // and t are refused, and so is a blank.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"%{s}", "strong-bad@email.example"},
        {"%{o}", "email.example"},
        {"%{d}", "email.example"},
        {"%{d4}", "email.example"},
        {"%{d3}", "email.example"},
        {"%{d2}", "email.example"},
        {"%{d1}", "example"},
        {"%{dr}", "example.email"},
        {"%{d2r}", "example.email"},
        {"%{l}", "strong-bad"},
        {"%{l-}", "strong.bad"},
        {"%{lr}", "strong-bad"},
        {"%{lr-}", "bad.strong"},
        {"%{l1r-}", "strong"},
        {"%{ir}.%{v}._spf.%{d2}", "3.2.0.192.in-addr._spf.email.example"},
        {"%{ir}.%{ir}.x.%{ir}", "3.2.0.192.3.2.0.192.x.3.2.0.192"},
        {"%{i}", "192.0.2.3"},
        {"%{h}", "mx.email.example"},
        {"%{H}", "mx.email.example"},
        {"%{V}.%{v1r}", "in-addr.in-addr"},
        {"a%%b%_c%-d", "a%b c%20d"},
        {"localhost", "localhost"},
        {"%{c}", "PermanentError: error while parsing the parmeter of a SPF term"},
        {"%{r}.example", "PermanentError: error while parsing the parmeter of a SPF term"},
        {"%{t}", "PermanentError: error while parsing the parmeter of a SPF term"},
        {"a b", "PermanentError: error while parsing the parmeter of a SPF term"},
    };
    // Streaming the text into the assertion names the failing macro in the report.
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, expand(c.text)) << c.text;
}

TEST_F(MacroExpanderTest, ExplanationsTakeTheClientReceiverAndTime)
{
    // Passing true as the explanation flag is what allows c, r and t; the same texts fail in the
    // table above.
    EXPECT_EQ("192.0.2.3", expand("%{c}", true));
    EXPECT_EQ("mail.receiver.example", expand("%{r}", true));
    // %_ stands for a blank, so the explanation can hold spaces without writing them.
    EXPECT_EQ("Fail for 192.0.2.3", expand("Fail%_for%_%{i}", true));
    EXPECT_EQ("See email.example for details", expand("See %{d} for details", true));
    // The text after a control character stays as written.
    EXPECT_EQ("x\x01%{d}", expand("x\x01%{d}", true));
    // An unknown macro letter is still a PermanentError inside an explanation.
    EXPECT_EQ("PermanentError: error while parsing the parmeter of a SPF term", expand("The %{x}-files.", true));

    // The time is read before the call, and one second of slack allows for rounding. Only a lower
    // bound is checked, together with a regex that requires exactly six fractional digits.
    const double before = base::Timestamp::now().seconds();
    const std::string time = expand("%{t}", true);
    EXPECT_THAT(time, testing::MatchesRegex("[0-9]+\\.[0-9][0-9][0-9][0-9][0-9][0-9]"));
    EXPECT_GE(std::atof(time.c_str()), before - 1.0);
}

TEST_F(MacroExpanderTest, Ipv6ClientsGiveHalfBytesAndColonForms)
{
    // 2001:db8::cb01 has 32 nibbles. Reversed, they are 1.0.b.c, then twenty zeros, then
    // 8.b.d.0.1.0.0.2, which makes 4 + 20 + 8.
    std::string zeros;
    for (int i = 0; i < 20; ++i)
        zeros += "0.";
    EXPECT_EQ("1.0.b.c." + zeros + "8.b.d.0.1.0.0.2.ip6._spf.email.example",
              expand("%{ir}.%{v}._spf.%{d2}", false, "2001:db8::cb01"));
    // Forward order for 2001:db8::1: eight nibbles, 23 zeros and the final 1, again 32 in all.
    std::string ones = "2.0.0.1.0.d.b.8";
    for (int i = 0; i < 23; ++i)
        ones += ".0";
    EXPECT_EQ(ones + ".1", expand("%{i}", false, "2001:db8::1"));
    // In %{c} the IPv6 client keeps its colon form. Reversal works on the colon-separated groups,
    // the empty one included, so "::" survives in cb01::db8:2001.
    EXPECT_EQ("2001:db8::cb01", expand("%{c}", true, "2001:db8::cb01"));
    EXPECT_EQ("cb01::db8:2001", expand("%{cr}", true, "2001:db8::cb01"));
    // The upper-case letter escapes each colon as %3A.
    EXPECT_EQ("2001%3Adb8%3A%3Acb01", expand("%{C}", true, "2001:db8::cb01"));
    EXPECT_EQ("ip6", expand("%{v}", false, "2001:db8::1"));
}

TEST_F(MacroExpanderTest, UpperCaseLettersUrlEscapeAfterTheTransformers)
{
    // Escaping is applied to the value after splitting and cutting: '/' becomes %2F.
    EXPECT_EQ("a%2Fb", expand("%{L}", false, "192.0.2.3", "a/b"));
    EXPECT_EQ("strong-bad", expand("%{L}", false));
    // Both the '+' of the local part and the '@' that %{s} adds are escaped.
    EXPECT_EQ("a%2Bb%40email.example", expand("%{S}", false, "192.0.2.3", "a+b"));
    // a/b.c.d has four dot-separated parts. L2 keeps c.d, which has nothing to escape, while L5
    // keeps all four and then escapes the slash.
    EXPECT_EQ("c.d", expand("%{L2}", false, "192.0.2.3", "a/b.c.d"));
    EXPECT_EQ("a%2Fb.c.d", expand("%{L5}", false, "192.0.2.3", "a/b.c.d"));
    EXPECT_EQ("jack%26jill%3Dup", expand("%{L}", true, "192.0.2.3", "jack&jill=up"));
    // Parts are split, reversed, cut and rejoined only when a macro asks.
    EXPECT_EQ("a.b..c", expand("%{l}", false, "192.0.2.3", "a.b..c"));
    EXPECT_EQ("c", expand("%{l1}", false, "192.0.2.3", "a.b..c"));
    EXPECT_EQ("c.b.a", expand("%{lr}", false, "192.0.2.3", "a.b..c"));
    // + and - both split foo-bar+zip+quux into four parts. Reversing gives quux, zip, bar, foo,
    // and keeping the last two gives bar.foo.
    EXPECT_EQ("bar.foo", expand("%{l2r+-}", false, "192.0.2.3", "foo-bar+zip+quux"));
}

TEST_F(MacroExpanderTest, InsertedValuesAreNeverReadAgain)
{
    // A local part that spells a macro, and "%%" before a macro's text.
    EXPECT_EQ("%{d}.email.example", expand("%{l}.%{d}", false, "192.0.2.3", "%{d}"));
    EXPECT_EQ("%{s}.x", expand("%{l}.x", false, "192.0.2.3", "%{s}"));
    // "%%" yields one percent sign, so "{d}" that follows stays literal text.
    EXPECT_EQ("%{d}.email.example", expand("%%{d}.%{d}"));
    EXPECT_EQ("%{l} in implementation", expand("%{l} in implementation", true, "192.0.2.3", "%{l}"));
}

TEST_F(MacroExpanderTest, LongDomainsLoseLabelsFromTheLeft)
{
    // 24 labels of ten characters and 23 dots make 263. Dropping the leftmost label and its dot
    // removes 11 and leaves 252, the first length at or under 253.
    std::string labels;
    for (int i = 0; i < 24; ++i)
        labels += (i == 0 ? "" : ".") + std::string("label") + std::to_string(10000 + i);
    ASSERT_EQ(263u, labels.size());
    EXPECT_EQ(labels.substr(11), expand(labels));
    EXPECT_EQ(252u, expand(labels).size());

    const std::string single(300, 'a');
    // A single 300-character label cannot be shortened by dropping labels, so it fails.
    EXPECT_EQ("PermanentError: domain length of " + single + " exceeded 253 characters", expand(single));

    // The same through a macro: eight copies of a long local part.
    const std::string part(40, 'x');
    // Eight 41-character "x…x." pieces plus the 13 of email.example make 341. Dropping three
    // pieces from the left gives 218 ≤ 253, which is five pieces plus the domain.
    EXPECT_EQ(5u * 41u + 13u, expand("%{l}.%{l}.%{l}.%{l}.%{l}.%{l}.%{l}.%{l}.%{d}", false, "192.0.2.3", part).size());

    const std::string text = "Long " + std::string(300, 'e');
    // Explanation text is not cut to the domain limit.
    EXPECT_EQ(text, expand(text, true));
}

// The validator against the DNS server.
class DomainValidatorTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string names;
        std::string ptrs;
        for (int i = 1; i <= 11; ++i) {
            const std::string name = "p" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".example";
            ptrs += std::string(i == 1 ? "" : ", ") + "{\"PTR\": \"" + name + "\"}";
            names += ", \"" + name + "\": [{\"A\": \"" + (i == 11 ? "192.0.2.9" : "192.0.2.250") + "\"}]";
        }
        server.reset(new test::SpfDnsServer(R"([{
            "3.2.0.192.in-addr.arpa": [{"PTR": "a.example"}, {"PTR": "mx.email.example"}],
            "a.example": [{"A": "192.0.2.3"}],
            "mx.email.example": [{"A": "192.0.2.3"}, {"AAAA": "2001:db8::3"}],
            "4.2.0.192.in-addr.arpa": ["TIMEOUT"],
            "5.2.0.192.in-addr.arpa": [{"PTR": "a.example"}, {"PTR": "gone.example"}],
            "6.2.0.192.in-addr.arpa": [{"PTR": "a.example"}],
            "3.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa": [{"PTR": "mx.email.example"}],
            "9.2.0.192.in-addr.arpa": [)" + ptrs + "]" + names + "}]"));
        // When the server did not start, resolver stays empty; tests must skip before they call
        // validate.
        if (server->started())
            resolver = files.resolver(server->port());
    }

    // A fresh validator per call, so no result is cached between calls.
    std::string validate(const std::string& client, const std::string& helo)
    {
        DomainValidator validator(*resolver, helo, net::IpAddress(client));
        return validator.validate();
    }

    test::SpfResolverFiles files;
    base::UniquePtr<test::SpfDnsServer> server;
    base::UniquePtr<dns::Resolver> resolver;
};

TEST_F(DomainValidatorTest, PrefersNamesAtOrBelowTheHeloNameAndGivesUnknownOnAnyFailure)
{
    if (!server->started())
        GTEST_SKIP() << server->failure();
    // a.example comes first among the PTR answers, but the name at or below the HELO domain wins.
    // The comparison ignores letter case in the HELO name.
    EXPECT_EQ("mx.email.example", validate("192.0.2.3", "email.example"));
    EXPECT_EQ("mx.email.example", validate("192.0.2.3", "MX.Email.Example"));
    EXPECT_EQ("a.example", validate("192.0.2.3", "other.example"));
    // The IPv6 client is looked up under its ip6.arpa nibble name and is checked against the AAAA
    // record.
    EXPECT_EQ("mx.email.example", validate("2001:db8::3", "other.example"));
    // a.example does not resolve back to 192.0.2.6.
    EXPECT_EQ("unknown", validate("192.0.2.6", "email.example"));
    // One name that does not resolve ends the search.
    EXPECT_EQ("unknown", validate("192.0.2.5", "email.example"));
    // Only the first ten names in the resolver's order are looked at.
    EXPECT_EQ("unknown", validate("192.0.2.9", "email.example"));
    // p10 is asked exactly once and p11 never, which shows the ten-name limit on the looked-up
    // names.
    EXPECT_EQ(0, server->queries("p11.example"));
    EXPECT_EQ(1, server->queries("p10.example"));

    // A time-out gives "unknown", and the second call asks nothing.
    DomainValidator validator(*resolver, "email.example", net::IpAddress("192.0.2.4"));
    EXPECT_EQ("unknown", validator.validate());
    // The count taken after the first call proves that the second call answered from the
    // validator's stored result.
    const int asked = server->queries("4.2.0.192.in-addr.arpa");
    EXPECT_EQ("unknown", validator.validate());
    EXPECT_EQ(asked, server->queries("4.2.0.192.in-addr.arpa"));

    // %{p} through the expander.
    const net::IpAddress ip("192.0.2.3");
    const net::EmailAddress sender("x", "email.example");
    const net::DomainName domain("email.example");
    const net::DomainName helo("email.example");
    DomainValidator forExpander(*resolver, helo.toString(), ip);
    // The expander uses the validator that it is given for %{p}; here the HELO is email.example,
    // so mx.email.example is preferred.
    const MacroExpander expander(forExpander, ip, sender, domain, domain, helo);
    EXPECT_EQ("connect from mx.email.example", expander.expand("connect from %{p}", true));
    // pr reverses the validated name's labels: mx.email.example becomes example.email.mx.
    EXPECT_EQ("example.email.mx.ok.example", expander.expand("%{pr}.ok.example", false));
}

TEST(DomainValidatorConstruction, RefusesAHeloNameWithAnEmptyLabel)
{
    test::SpfResolverFiles files;
    const base::UniquePtr<dns::Resolver> resolver = files.resolver(1);
    // The check happens in the constructor; messageOf returns the thrown message.
    EXPECT_EQ("empty subdomain", messageOf([&] { DomainValidator(*resolver, "a..b", net::IpAddress("192.0.2.1")); }));
}

} // namespace
} // namespace spf
} // namespace tamrix
