/*
 * Tests three lookup tables keyed by IP network, domain name and email address, and nesting them
 * inside one another. set stores a value, and get returns a reference that creates a default
 * entry. match gives the single most specific value, or an unset result. A search yields every
 * matching value from most to least specific. winner and all flatten these results into strings,
 * so each case compares plain text.
 */
#include "libnet/DomainScope.h"
#include "libnet/EmailAddressScope.h"
#include "libnet/IpAddressScope.h"

#include "libbase/WrappedIterator.h"
#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;
using net::DomainName;
using net::EmailAddress;
using net::IpAddress;
using net::Netmask;

namespace {

// What match gives, "-" for nothing.
template <class Maybe>
std::string winner(const Maybe& found)
{
    // "-" stands for an unset result, so a miss compares as text like a hit.
    return found.isSet() ? found.value() : "-";
}

// Every value a search yields, through the iterator adapters.
template <class Search>
std::vector<std::string> all(const Search& search)
{
    using Iterator = base::WrappedIterator<const std::string&, base::Generator<Search>>;
    std::vector<std::string> values;
    // A default-built iterator serves as the end; the loop stops when the generator wrapped around
    // the search runs out.
    for (Iterator i{base::Generator<Search>(search)}, end; i != end; ++i)
        values.push_back(*i);
    return values;
}

using Strings = std::vector<std::string>;

Netmask network(const char* address, uint8_t bits)
{
    return Netmask(IpAddress(address), bits);
}

} // namespace

TEST(IpAddressScopeTest, LongestPrefixWins)
{
    net::IpAddressScope<std::string> scope;
    scope.set(network("0.0.0.0", 0), "any4");
    scope.set(network("10.0.0.0", 8), "ten");
    scope.set(network("10.1.0.0", 16), "ten-one");
    scope.set(network("10.1.2.128", 25), "upper-half");
    scope.set(network("10.1.2.3", 32), "host");
    scope.set(network("::", 0), "any6");
    scope.set(network("2001:db8::", 32), "doc");
    scope.set(network("::ffff:0:0", 96), "mapped");

    const std::vector<std::pair<const char*, const char*>> cases = {
        {"10.1.2.3", "host"},        {"10.1.2.200", "upper-half"}, {"10.1.2.128", "upper-half"},
        {"10.1.2.4", "ten-one"},     {"10.1.2.127", "ten-one"},    {"10.2.0.1", "ten"},
        {"11.0.0.1", "any4"},        {"0.0.0.0", "any4"},          {"2001:db8::1", "doc"},
        {"2001:db9::1", "any6"},     {"::ffff:a01:203", "mapped"}, {"::a01:203", "any6"},
        {"::1", "any6"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(winner(scope.match(IpAddress(c.first))), c.second) << c.first;

    // Search runs from the longest prefix down to /0, skipping the /32 that does not contain .200.
    EXPECT_EQ(all(net::IpAddressScope<std::string>::Search(scope, IpAddress("10.1.2.200"))),
              (Strings{"upper-half", "ten-one", "ten", "any4"}));
    EXPECT_EQ(all(net::IpAddressScope<std::string>::Search(scope, IpAddress("::ffff:a01:203"))),
              (Strings{"mapped", "any6"}));
}

TEST(IpAddressScopeTest, VersionsNeverMixAndEntriesAreNetworks)
{
    net::IpAddressScope<std::string> scope;
    scope.set(network("10.0.0.0", 8), "a");
    scope.set(network("10.1.0.0", 16), "b");
    EXPECT_EQ(winner(scope.match(IpAddress("10.1.2.3"))), "b");
    EXPECT_EQ(winner(scope.match(IpAddress("10.2.0.1"))), "a");
    EXPECT_EQ(winner(scope.match(IpAddress("11.0.0.1"))), "-");
    EXPECT_EQ(all(net::IpAddressScope<std::string>::Search(scope, IpAddress("10.1.2.3"))),
              (Strings{"b", "a"}));

    // Host bits are cleared: the same entry as 10.0.0.0/8.
    scope.set(network("10.1.2.3", 8), "c");
    EXPECT_EQ(scope.get(network("10.0.0.0", 8)), "c");
    EXPECT_EQ(winner(scope.match(IpAddress("10.2.0.1"))), "c");

    // An IPv4 /0 still must not catch any IPv6 address, including ones whose low bits look like
    // IPv4.
    scope.set(network("0.0.0.0", 0), "v4-all");
    EXPECT_EQ(winner(scope.match(IpAddress("::"))), "-");
    EXPECT_EQ(winner(scope.match(IpAddress("::a00:1"))), "-");
    EXPECT_EQ(winner(scope.match(IpAddress("a00::"))), "-");

    // get creates a default entry that then matches.
    net::IpAddressScope<int> counts;
    EXPECT_FALSE(counts.match(IpAddress("1.2.3.4")).isSet());
    ++counts.get(Netmask(IpAddress("1.2.3.4")));
    ++counts.get(Netmask(IpAddress("1.2.3.4")));
    EXPECT_EQ(counts.match(IpAddress("1.2.3.4")).value(), 2);
    EXPECT_FALSE(counts.match(IpAddress("1.2.3.5")).isSet());
}

TEST(DomainScopeTest, ExactThenNearestParent)
{
    net::DomainScope<std::string> scope;
    scope.set(DomainName("example.com"), "exact-ex", net::MATCH_EXACT);
    scope.set(DomainName("example.com"), "sub-ex", net::MATCH_SUBDOMAINS);
    scope.set(DomainName("mail.example.com"), "exact-mail", net::MATCH_EXACT);
    scope.set(DomainName("com"), "sub-com", net::MATCH_SUBDOMAINS);
    scope.set(net::ANY_DOMAIN, "any", net::MATCH_SUBDOMAINS);
    scope.set(net::ANY_DOMAIN, "empty-exact", net::MATCH_EXACT);

    struct Case {
        const char* name;
        base::BitFlags<net::DomainScopeFlags> flags;
        const char* winner;
    };
    // A subdomain entry never covers its own name: with only MATCH_SUBDOMAINS, example.com gets
    // sub-com, and com falls to any. badexample.com is not under example.com, since matching goes
    // by whole labels. The empty name reaches only the exact entry on ANY_DOMAIN, and empty flags
    // match nothing.
    const std::vector<Case> cases = {
        {"example.com", net::MATCH_BOTH, "exact-ex"},
        {"EXAMPLE.COM", net::MATCH_BOTH, "exact-ex"},
        {"mail.example.com", net::MATCH_BOTH, "exact-mail"},
        {"x.mail.example.com", net::MATCH_BOTH, "sub-ex"},
        {"x.example.com", net::MATCH_BOTH, "sub-ex"},
        {"badexample.com", net::MATCH_BOTH, "sub-com"},
        {"other.com", net::MATCH_BOTH, "sub-com"},
        {"com", net::MATCH_BOTH, "any"},
        {"example.org", net::MATCH_BOTH, "any"},
        {"", net::MATCH_BOTH, "empty-exact"},
        {"example.com", net::MATCH_SUBDOMAINS, "sub-com"},
        {"x.example.com", net::MATCH_EXACT, "-"},
        {"", net::MATCH_SUBDOMAINS, "-"},
        {"example.com", base::BitFlags<net::DomainScopeFlags>(), "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winner(scope.match(DomainName(c.name), c.flags)), c.winner) << c.name;

    // exact-mail is absent because it is exact-only; from the name upward, only the parents'
    // subdomain entries apply.
    EXPECT_EQ(all(scope.search(DomainName("a.mail.example.com"), net::MATCH_BOTH)),
              (Strings{"sub-ex", "sub-com", "any"}));
    EXPECT_EQ(all(scope.search(DomainName("example.com"), net::MATCH_BOTH)),
              (Strings{"exact-ex", "sub-com", "any"}));
    EXPECT_EQ(all(scope.search(DomainName("example.com"), net::MATCH_EXACT)),
              (Strings{"exact-ex"}));
}

TEST(DomainScopeTest, SubdomainEntrySkipsTheNameItself)
{
    net::DomainScope<std::string> sub;
    sub.set(DomainName("b.c"), "v", net::MATCH_SUBDOMAINS);
    EXPECT_EQ(winner(sub.match(DomainName("b.c"), net::MATCH_BOTH)), "-");
    EXPECT_EQ(winner(sub.match(DomainName("x.b.c"), net::MATCH_BOTH)), "v");
    EXPECT_EQ(winner(sub.match(DomainName("y.x.b.c"), net::MATCH_BOTH)), "v");

    net::DomainScope<std::string> exact;
    exact.set(DomainName("b.c"), "v", net::MATCH_EXACT);
    EXPECT_EQ(winner(exact.match(DomainName("b.c"), net::MATCH_BOTH)), "v");
    EXPECT_EQ(winner(exact.match(DomainName("x.b.c"), net::MATCH_BOTH)), "-");

    // c is only an exact entry: a child of it meets the empty name instead.
    net::DomainScope<std::string> mixed;
    mixed.set(net::ANY_DOMAIN, "any", net::MATCH_SUBDOMAINS);
    mixed.set(DomainName("c"), "c", net::MATCH_EXACT);
    EXPECT_EQ(all(mixed.search(DomainName("b.c"), net::MATCH_BOTH)), (Strings{"any"}));

    // set with both flags writes both maps; get reaches one of them.
    net::DomainScope<std::string> both;
    // MATCH_BOTH writes the value under both the exact and the subdomain entry; the get below
    // changes only the subdomain one.
    both.set(DomainName("b.c"), "v", net::MATCH_BOTH);
    both.get(DomainName("b.c"), net::MATCH_SUBDOMAINS) = "w";
    EXPECT_EQ(all(both.search(DomainName("x.b.c"), net::MATCH_BOTH)), (Strings{"w"}));
    EXPECT_EQ(all(both.search(DomainName("b.c"), net::MATCH_BOTH)), (Strings{"v"}));
    try {
        // get needs a flag value naming exactly one entry kind; this one raises AssertionFailed.
        both.get(DomainName("b.c"), net::DomainScopeFlags(2));
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "invalid domain name pattern");
    }
}

TEST(EmailAddressScopeTest, AddressThenDomainChain)
{
    net::EmailAddressScope<std::string> scope;
    scope.set(EmailAddress("User@Example.com"), "addr");
    scope.set(DomainName("example.com"), "dom", net::MATCH_EXACT);
    scope.set(DomainName("com"), "parent", net::MATCH_SUBDOMAINS);
    scope.set(net::ANY_DOMAIN, "null-domain", net::MATCH_EXACT);
    scope.set(net::ANY_DOMAIN, "anywhere", net::MATCH_SUBDOMAINS);

    const auto domains = net::MATCH_DOMAIN | net::MATCH_DOMAIN_SUBDOMAINS;
    struct Case {
        const char* address;
        base::BitFlags<net::AddressScopeFlags> flags;
        const char* winner;
    };
    // Addresses without a usable domain, such as an empty string, a bare word, an empty label or
    // an empty domain, land on the exact ANY_DOMAIN entry, but with subdomain matching alone they
    // get nothing. Address entries ignore case in both parts.
    const std::vector<Case> cases = {
        {"user@example.com", net::MATCH_ALL, "addr"},
        {"USER@EXAMPLE.COM", net::MATCH_ALL, "addr"},
        {"other@example.com", net::MATCH_ALL, "dom"},
        {"user@mail.example.com", net::MATCH_ALL, "parent"},
        {"user@example.org", net::MATCH_ALL, "anywhere"},
        {"", net::MATCH_ALL, "null-domain"},
        {"Postmaster", net::MATCH_ALL, "null-domain"},
        {"user@a..com", net::MATCH_ALL, "null-domain"},
        {"user@", net::MATCH_ALL, "null-domain"},
        {"user@example.com", domains, "dom"},
        {"user@example.com", net::MATCH_DOMAIN_SUBDOMAINS, "parent"},
        {"other@example.com", net::MATCH_ADDRESS, "-"},
        {"user@example.com", net::MATCH_LOCALPART, "-"},
        {"user@a..com", net::MATCH_DOMAIN_SUBDOMAINS, "-"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(winner(scope.match(EmailAddress(c.address), c.flags)), c.winner) << c.address;

    // Order is address, exact domain, parents' subdomain entries, then the catch-all; null-domain
    // is left out because the domain is not empty.
    EXPECT_EQ(all(scope.search(EmailAddress("user@example.com"), net::MATCH_ALL)),
              (Strings{"addr", "dom", "parent", "anywhere"}));
    EXPECT_EQ(all(scope.search(EmailAddress("user@example.com"), domains)),
              (Strings{"dom", "parent", "anywhere"}));
    EXPECT_EQ(all(scope.search(EmailAddress("x@y.example.com"), net::MATCH_ALL)),
              (Strings{"parent", "anywhere"}));
    EXPECT_TRUE(all(scope.search(EmailAddress("x@y"), net::MATCH_ADDRESS)).empty());
}

TEST(EmailAddressScopeTest, AddressKeysIgnoreCaseAndGetCreates)
{
    net::EmailAddressScope<int> scope;
    scope.set(EmailAddress("User@example.com"), 1);
    // Differs from the previous key only in case, so it replaces the 1 instead of adding a second
    // entry.
    scope.set(EmailAddress("USER@EXAMPLE.COM"), 2);
    EXPECT_EQ(scope.match(EmailAddress("user@example.com"), net::MATCH_ALL).value(), 2);
    EXPECT_FALSE(scope.match(EmailAddress("user@example.org"), net::MATCH_ALL).isSet());

    // Creates a default 0 under the address key, which a case-different match then finds.
    scope.get(EmailAddress("new@x.org"));
    const auto created = scope.match(EmailAddress("NEW@x.org"), net::MATCH_ADDRESS);
    ASSERT_TRUE(created.isSet());
    EXPECT_EQ(created.value(), 0);

    scope.get(DomainName("x.org"), net::MATCH_SUBDOMAINS) = 7;
    EXPECT_EQ(scope.match(EmailAddress("a@b.x.org"), net::MATCH_ALL).value(), 7);
    // The subdomain entry on x.org does not cover x.org itself.
    EXPECT_FALSE(scope.match(EmailAddress("a@x.org"), net::MATCH_DOMAIN).isSet());
}

TEST(ScopeTest, NestedScopesCopyDeeply)
{
    // Recipient domain, then sender, then client network.
    using Inner = net::EmailAddressScope<net::IpAddressScope<bool>>;
    net::DomainScope<Inner> scope;
    scope.get(DomainName("example.com"), net::MATCH_EXACT)
        .get(DomainName("sender.org"), net::MATCH_EXACT)
        .set(Netmask(IpAddress("192.0.2.0"), 24), true);

    // The copy is checked to be deep: setting false in it must leave the original's innermost
    // value true.
    net::DomainScope<Inner> copy(scope);
    copy.get(DomainName("example.com"), net::MATCH_EXACT)
        .get(DomainName("sender.org"), net::MATCH_EXACT)
        .set(Netmask(IpAddress("192.0.2.0"), 24), false);

    const auto lookup = [](const net::DomainScope<Inner>& s) {
        return s.match(DomainName("example.com"), net::MATCH_BOTH)
            .value()
            .match(EmailAddress("a@sender.org"), net::MATCH_ALL)
            .value()
            .match(IpAddress("192.0.2.7"))
            .value();
    };
    EXPECT_TRUE(lookup(scope));
    EXPECT_FALSE(lookup(copy));
}

TEST(ScopeTest, DomainModeFromAddressFlags)
{
    // Address flags map to domain modes: MATCH_ALL gives both kinds, address and local part alone
    // give none, and each domain flag gives its own kind.
    EXPECT_EQ(net::toDomainScopeMode(net::MATCH_ALL), net::MATCH_BOTH);
    EXPECT_EQ(net::toDomainScopeMode(net::MATCH_ADDRESS | net::MATCH_LOCALPART),
              base::BitFlags<net::DomainScopeFlags>());
    EXPECT_EQ(net::toDomainScopeMode(net::MATCH_DOMAIN),
              base::BitFlags<net::DomainScopeFlags>(net::MATCH_EXACT));
    EXPECT_EQ(net::toDomainScopeMode(net::MATCH_DOMAIN_SUBDOMAINS),
              base::BitFlags<net::DomainScopeFlags>(net::MATCH_SUBDOMAINS));
}
