/*
 * Checks the plain pieces of the SPF library without running a full evaluation. It covers the text
 * of each result value and the defaults of SpfSettings. It covers how LookupCounter counts and
 * refuses DNS-lookup terms, and which clients an ip4/ip6 network matches. It also covers the error
 * text each mechanism or modifier constructor throws on a bad domain or prefix. The tests share no
 * state; the last one builds a resolver and a counter only to hand them to the constructors.
 */
#include "libspf/Exceptions.h"
#include "libspf/LookupCounter.h"
#include "libspf/MechanismTools.h"
#include "libspf/SpfMechanismA.h"
#include "libspf/SpfMechanismAll.h"
#include "libspf/SpfMechanismExists.h"
#include "libspf/SpfMechanismIp.h"
#include "libspf/SpfMechanismMx.h"
#include "libspf/SpfMechanismPtr.h"
#include "libspf/SpfModifierExp.h"
#include "libspf/SpfProcessor.h"
#include "libspf/SpfSettings.h"
#include "libspf/tests/SpfDnsServer.h"

#include "libdebug/Exception.h"
#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace spf {
namespace {

using debug::test::assertionOf;
using debug::test::messageOf;

TEST(SpfResults, TextsAndSettings)
{
    EXPECT_EQ("NONE", toString(NONE));
    EXPECT_EQ("NEUTRAL", toString(NEUTRAL));
    EXPECT_EQ("PASS", toString(PASS));
    EXPECT_EQ("FAIL", toString(FAIL));
    EXPECT_EQ("SOFTFAIL", toString(SOFTFAIL));
    // A value cast from an integer outside the named results must hit the assertion in toString
    // instead of producing a text.
    EXPECT_EQ("invalid result of spf processor", assertionOf([] { toString(static_cast<SpfResult>(5)); }));

    // A default-built SpfSettings leaves SPF and the HELO check off and has an empty host domain.
    const SpfSettings settings;
    EXPECT_FALSE(settings.enable);
    EXPECT_FALSE(settings.heloCheck);
    EXPECT_TRUE(settings.hostDomain.empty());
}

TEST(SpfResults, TheCounterAllowsItsLimitAndRefusesEveryLaterTerm)
{
    // With DEFAULT_LIMIT, calls one to ten succeed and each returns the new count, so ten lookup
    // terms are allowed.
    LookupCounter counter(LookupCounter::DEFAULT_LIMIT);
    for (std::uint32_t i = 1; i <= 10; ++i)
        EXPECT_EQ(i, counter.inc());
    // The eleventh call throws, yet count() reads 11 afterwards, so the count is raised even on
    // the refused call; each further call throws PermanentError again.
    EXPECT_EQ("too many terms which do a DNS lookup", messageOf([&] { counter.inc(); }));
    EXPECT_EQ(11u, counter.count());
    EXPECT_THROW(counter.inc(), PermanentError);

    // A limit of zero refuses even the first lookup term.
    LookupCounter none(0);
    EXPECT_THROW(none.inc(), PermanentError);
}

TEST(SpfMechanisms, IpNetworksMatchTheirFamilyOnly)
{
    const struct {
        const char* address;
        const char* prefix;
        const char* client;
        bool match;
    } cases[] = {
        {"192.0.2.0", "24", "192.0.2.77", true},   {"192.0.2.0", "24", "192.0.3.1", false},
        {"192.0.2.0", "24", "::ffff:192.0.2.77", false},
        {"192.0.2.1", "32", "192.0.2.1", true},    {"192.0.2.1", "32", "192.0.2.2", false},
        {"192.0.2.1", "0", "198.51.100.7", true},  {"192.0.2.1", "0", "2001:db8::1", false},
        {"192.0.2.1", "33", "192.0.2.1", true},    {"2001:db8::", "32", "2001:db8:1::1", true},
        {"2001:db8::", "32", "2001:db9::1", false}, {"2001:db8::", "32", "192.0.2.1", false},
        {"CAFE:BABE:8000::", "33", "cafe:babe:8000::", true},
        {"::ffff:192.0.2.0", "120", "::ffff:192.0.2.9", true}, {"::1.1.1.1", "0", "2001:db8::1", true},
        {"::1.1.1.1", "128", "::101:101", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.match, SpfMechanismIp(c.address, c.prefix).match(ipAddress(c.client)))
            << c.address << "/" << c.prefix << " " << c.client;
    // all matches an IPv6 client too, with no network to compare against.
    EXPECT_TRUE(SpfMechanismAll().match(net::IpAddress("2001:db8::1")));
}

TEST(SpfMechanisms, ConstructorsRefuseBadArgumentsWithTheirTexts)
{
    test::SpfResolverFiles files;
    const base::UniquePtr<dns::Resolver> resolver = files.resolver(1);
    LookupCounter counter(LookupCounter::DEFAULT_LIMIT);
    const std::string badIp = "invalid IP address or CIDR in 'ip4/ip6' term";
    // Bad octets, a prefix of 256, an empty prefix, an embedded IPv4 part with three octets and
    // one with a trailing port all give the same text.
    EXPECT_EQ(badIp, messageOf([] { SpfMechanismIp("999.0.0.1", "32"); }));
    EXPECT_EQ(badIp, messageOf([] { SpfMechanismIp("192.0.2.1", "256"); }));
    EXPECT_EQ(badIp, messageOf([] { SpfMechanismIp("192.0.2.1", ""); }));
    EXPECT_EQ(badIp, messageOf([] { SpfMechanismIp("::ffff:1.2.3", "128"); }));
    EXPECT_EQ(badIp, messageOf([] { SpfMechanismIp("::1.2.3.4:5", "128"); }));
    EXPECT_EQ("invalid CIDR in 'a' term", messageOf([&] { SpfMechanismA(counter, *resolver, "a.example", "256"); }));
    // A bad value in the argument after the prefix is refused with the same text, even when the
    // prefix itself is empty.
    EXPECT_EQ("invalid CIDR in 'a' term",
              messageOf([&] { SpfMechanismA(counter, *resolver, "a.example", "", "9999"); }));
    EXPECT_EQ("invalid CIDR in 'mx' term", messageOf([&] { SpfMechanismMx(counter, *resolver, "a.example", "x"); }));
    // Domains with an empty label are refused, and the text names both the domain and the kind of
    // term.
    EXPECT_EQ("invalid domain foo..bar in 'a' term", messageOf([&] { SpfMechanismA(counter, *resolver, "foo..bar"); }));
    EXPECT_EQ("invalid domain a..b in 'mx' term", messageOf([&] { SpfMechanismMx(counter, *resolver, "a..b"); }));
    EXPECT_EQ("invalid domain .. in 'ptr' term", messageOf([&] { SpfMechanismPtr(counter, *resolver, ".."); }));
    EXPECT_EQ("invalid domain x..y in 'exists' term",
              messageOf([&] { SpfMechanismExists(counter, *resolver, "x..y"); }));
    EXPECT_EQ("invalid domain x..y in 'exp' term", messageOf([&] { SpfModifierExp(*resolver, "x..y"); }));
    // Building terms, including the ones that failed, counted no lookup.
    EXPECT_EQ(0u, counter.count());
}

} // namespace
} // namespace spf
} // namespace tamrix
