/*
 * Tests the pure name helpers without any server. It checks the order in which candidateNames
 * tries a name under the search domains, the complement operator of ResolverFlagSet, and the
 * reverse-lookup names that Resolver::reverseName builds for IPv4 and IPv6 addresses.
 */
#include "libdns/CandidateNames.h"
#include "libdns/Resolver.h"

#include "libbase/StringTools.h"
#include "libdebug/tests/MessageOf.h"
#include "libnet/IpAddress.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace dns {
namespace {

using debug::test::messageOf;

struct CandidateCase {
    std::string name;
    std::vector<std::string> search;
    std::uint32_t ndots;
    bool useSearchList;
    std::string expected;
};

std::ostream& operator<<(std::ostream& out, const CandidateCase& c)
{
    return out << '"' << c.name << "\" search " << base::join(c.search.begin(), c.search.end(), ",") << " ndots "
               << c.ndots << (c.useSearchList ? " with" : " without") << " search list";
}

class CandidateNamesTest : public testing::TestWithParam<CandidateCase> {};

TEST_P(CandidateNamesTest, AreTriedInOrder)
{
    const CandidateCase& c = GetParam();
    std::vector<std::string> names;
    // The full set (~ResolverFlagSet()) includes USE_SEARCH_LIST; the empty set excludes it.
    candidateNames(c.name, c.search, c.ndots, c.useSearchList ? ~ResolverFlagSet() : ResolverFlagSet(), names);
    EXPECT_EQ(c.expected, base::join(names.begin(), names.end(), ","));
}

const std::vector<std::string> AB = {"a.example", "b.example"};

// A name with fewer dots than ndots tries the search domains first: "host" has 0 < 1. Otherwise
// the name itself comes first: "mail.host" has 1 ≥ 1, but with ndots 2 it goes last. A final dot
// makes the name absolute, so it is tried alone without the dot. "." gives no candidates at all,
// and candidates are not deduplicated.
INSTANTIATE_TEST_SUITE_P(
    Table, CandidateNamesTest,
    testing::Values(CandidateCase{"host", AB, 1, true, "host.a.example,host.b.example,host"},
                    CandidateCase{"mail.host", AB, 1, true, "mail.host,mail.host.a.example,mail.host.b.example"},
                    CandidateCase{"mail.host", AB, 2, true, "mail.host.a.example,mail.host.b.example,mail.host"},
                    CandidateCase{"host.", AB, 1, true, "host"},
                    CandidateCase{"mail.host.", AB, 5, false, "mail.host"},
                    CandidateCase{".", AB, 1, true, ""},
                    CandidateCase{"host", {}, 1, true, "host"},
                    CandidateCase{"host", AB, 0, true, "host,host.a.example,host.b.example"},
                    CandidateCase{"host", AB, 1, false, "host"},
                    // A search domain written with its final dot, and an empty one.
                    CandidateCase{"host", {"c.example.", ""}, 1, true, "host.c.example,host,host"}));

TEST(CandidateNamesErrorTest, AnAbsoluteNameEndingInTwoDotsIsRefused)
{
    std::vector<std::string> names;
    // "host.." is refused whatever the flags, and names stays empty, so nothing is appended before
    // the check.
    EXPECT_THROW(candidateNames("host..", AB, 1, ~ResolverFlagSet(), names), debug::InvalidArgumentException);
    EXPECT_EQ("bad name: host..", messageOf([&] { candidateNames("host..", AB, 1, ResolverFlagSet(), names); }));
    EXPECT_TRUE(names.empty());
}

TEST(ResolverFlagsTest, ComplementClearsOnlyTheFlag)
{
    // ~ on a single flag gives the set of all other flags, so FOLLOW_CNAMES stays set.
    const ResolverFlagSet flags = ~USE_SEARCH_LIST;
    EXPECT_FALSE(flags.isSet(USE_SEARCH_LIST));
    EXPECT_TRUE(flags.isSet(FOLLOW_CNAMES));
    EXPECT_EQ(~ResolverFlagSet(USE_SEARCH_LIST), flags);
    // Adding the cleared flag back gives the full set again.
    EXPECT_EQ(~ResolverFlagSet(), flags | ResolverFlagSet(USE_SEARCH_LIST));
}

TEST(ReverseNameTest, ReversesBytesOrNibbles)
{
    EXPECT_EQ("1.2.0.192.in-addr.arpa", Resolver::reverseName(net::IpAddress("192.0.2.1")));
    EXPECT_EQ("255.0.0.10.in-addr.arpa", Resolver::reverseName(net::IpAddress("10.0.0.255")));
    std::string loopback = "1.";
    for (int i = 0; i < 31; ++i)
        loopback += "0.";
    // IPv6 gives all 32 nibbles in reverse, each followed by a dot: "::1" is "1." plus 31 "0."
    // before ip6.arpa.
    EXPECT_EQ(loopback + "ip6.arpa", Resolver::reverseName(net::IpAddress("::1")));
    const std::string documentation = Resolver::reverseName(net::IpAddress("2001:db8::"));
    EXPECT_TRUE(base::endsWith(documentation, ".8.b.d.0.1.0.0.2.ip6.arpa")) << documentation;
    // 32 nibbles with their dots take 64 characters and "ip6.arpa" takes 8, 72 in all.
    EXPECT_EQ(32u * 2 + 8, documentation.size()) << documentation;
    // Hex digits come out lower-case.
    EXPECT_EQ("f.e.d.c.b.a.9.8.7.6.5.4.3.2.1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.ip6.arpa",
              Resolver::reverseName(net::IpAddress("::123:4567:89ab:cdef")));
}

} // namespace
} // namespace dns
} // namespace tamrix
