#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using net::DomainName;
using net::EmailAddress;

namespace {

template <class Value>
std::string failure(const std::string& text)
{
    try {
        Value value(text);
        return "accepted as " + value.toString();
    } catch (const debug::InvalidArgumentException& e) {
        return e.message();
    }
}

} // namespace

TEST(DomainNameTest, ParsesLeniently)
{
    const DomainName name("A.B.C");
    EXPECT_EQ(name.toString(), "a.b.c");
    EXPECT_EQ(name.size(), 3u);
    EXPECT_EQ(DomainName("b.c."), DomainName("b.c"));
    EXPECT_EQ(DomainName("b.c.").toString(), "b.c");
    EXPECT_EQ(DomainName("xn--d-0fa.EXAMPLE").toString(), "xn--d-0fa.example");
    // Only ASCII folds.
    EXPECT_EQ(DomainName("\xC3\x89.Com").toString(), "\xC3\x89.com");
    for (const char* text : {".b.c", "a..c", ".", "..", "b.c..", "b..", "..b"})
        EXPECT_EQ(failure<DomainName>(text), "empty subdomain") << text;
}

TEST(DomainNameTest, EmptyNameIsAnyDomain)
{
    const DomainName empty("");
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.toString(), "");
    EXPECT_EQ(empty, net::ANY_DOMAIN);
    EXPECT_TRUE(empty.contains(DomainName("a.b.c")));
    EXPECT_TRUE(empty.contains(empty));

    DomainName name("c");
    name.up();
    EXPECT_TRUE(name.empty());
    try {
        name.up();
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion '!m_labels.empty()' failed");
    }
}

TEST(DomainNameTest, ContainsOnlyAtLabelBoundaries)
{
    struct Case {
        const char* outer;
        const char* inner;
        bool contained;
    };
    const std::vector<Case> cases = {
        {"b.c", "m.b.c", true},  {"b.c", "b.c", true},     {"b.c", "x.a.b.c", true},
        {"b.c", "b.d", false},   {"b.c", "c", false},      {"b.c", "xb.c", false},
        {"c", "b.c", true},      {"b.c", "B.C", true},     {"a.b.c", "b.c", false},
        {"b.c", "", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DomainName(c.outer).contains(DomainName(c.inner)), c.contained)
            << c.outer << " / " << c.inner;
}

TEST(DomainNameTest, EditsAndOrdering)
{
    DomainName name("b.c");
    name.down("WWW");
    EXPECT_EQ(name.toString(), "www.b.c");
    EXPECT_THROW(name.down(""), debug::InvalidArgumentException);
    name.up();
    name.prepend(DomainName("x.Y"));
    EXPECT_EQ(name.toString(), "x.y.b.c");
    EXPECT_EQ(name.size(), 4u);
    // A label given to down is not split.
    name.down("p.q");
    EXPECT_EQ(name.size(), 5u);
    EXPECT_NE(name, DomainName("p.q.x.y.b.c"));

    name.clear();
    EXPECT_TRUE(name.empty());
    DomainName other("a.b");
    name.swap(other);
    EXPECT_EQ(name.toString(), "a.b");
    EXPECT_TRUE(other.empty());

    // A name before its sub-domains; labels compared from the top down.
    EXPECT_LT(DomainName(""), DomainName("c"));
    EXPECT_LT(DomainName("c"), DomainName("b.c"));
    EXPECT_LT(DomainName("b.c"), DomainName("a.b.c"));
    EXPECT_LT(DomainName("z.b.c"), DomainName("a.c.c"));
    EXPECT_LT(DomainName("b.b"), DomainName("a.c"));
    EXPECT_FALSE(DomainName("b.c") < DomainName("B.C"));
}

TEST(EmailAddressTest, SplitsAtTheLastAt)
{
    struct Case {
        const char* text;
        const char* localpart;
        const char* domain;
        const char* printed;
    };
    const std::vector<Case> cases = {
        {"User@Dom.ORG", "User", "dom.org", "User@dom.org"},
        {"User@[IPv6:2001:DB8::1]", "User", "[IPv6:2001:DB8::1]", "User@[IPv6:2001:DB8::1]"},
        {"a@b@Example.com", "a@b", "example.com", "a@b@example.com"},
        {"\"x@y\"@Example.com", "\"x@y\"", "example.com", "\"x@y\"@example.com"},
        {"@Example.com", "", "example.com", "@example.com"},
        {"user@", "user", "", "user"},
        {"postmaster", "postmaster", "", "postmaster"},
        {"POSTMASTER", "POSTMASTER", "", "POSTMASTER"},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        const EmailAddress address(c.text);
        EXPECT_EQ(address.localpart(), c.localpart) << c.text;
        EXPECT_EQ(address.domain(), c.domain) << c.text;
        EXPECT_EQ(address.toString(), c.printed) << c.text;
    }
    EXPECT_EQ(failure<EmailAddress>("user"), "missing `@'");
    EXPECT_EQ(failure<EmailAddress>("postmaster.x"), "missing `@'");
    EXPECT_EQ(failure<EmailAddress>("Postmaster "), "missing `@'");
}

TEST(EmailAddressTest, PostmasterAndNullSender)
{
    EXPECT_TRUE(EmailAddress("PostMaster").isPostmaster());
    EXPECT_FALSE(EmailAddress("postmaster@example.com").isPostmaster());
    const EmailAddress null;
    EXPECT_TRUE(null.empty());
    EXPECT_FALSE(null.isPostmaster());
    EXPECT_EQ(null.toString(), "");
    EXPECT_EQ(EmailAddress(""), null);

    EmailAddress address("Local", "Example.COM");
    EXPECT_EQ(address.domain(), "example.com");
    address.setDomain("[Literal]");
    EXPECT_EQ(address.domain(), "[Literal]");
    address.setLocalpart("MiXed");
    EXPECT_EQ(address.toString(), "MiXed@[Literal]");
    EmailAddress other;
    address.swap(other);
    EXPECT_TRUE(address.empty());
    EXPECT_EQ(other.localpart(), "MiXed");
    other.clear();
    EXPECT_TRUE(other.empty());
}

TEST(EmailAddressTest, ExactAndCaseInsensitiveComparisons)
{
    const EmailAddress lower("user@example.com");
    const EmailAddress upper("USER@example.com");
    EXPECT_FALSE(lower == upper);
    EXPECT_TRUE(lower != upper);
    EXPECT_TRUE(net::equalNoCase(lower, upper));
    EXPECT_FALSE(net::lessNoCase(lower, upper));
    EXPECT_FALSE(net::lessNoCase(upper, lower));
    EXPECT_FALSE(net::equalNoCase(lower, EmailAddress("user@example.org")));

    // Local part first, whatever the domains.
    EXPECT_TRUE(net::lessNoCase(EmailAddress("abc@z.org"), EmailAddress("ABD@a.org")));
    EXPECT_FALSE(net::lessNoCase(EmailAddress("ABD@a.org"), EmailAddress("abc@z.org")));
    EXPECT_TRUE(net::lessNoCase(EmailAddress("X@a.org"), EmailAddress("x@b.org")));

    EXPECT_TRUE(EmailAddress("B@z.org") < EmailAddress("a@a.org"));
    EXPECT_TRUE(EmailAddress("a@a.org") < EmailAddress("a@b.org"));
    EXPECT_FALSE(EmailAddress("a@b.org") < EmailAddress("a@a.org"));
}
