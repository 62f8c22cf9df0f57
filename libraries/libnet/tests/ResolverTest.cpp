/*
 * Tests the system resolver and the base Resolver behaviour that sits on top of it. Numeric text
 * resolves to itself. localhost and .invalid names are asked inside a separate network namespace,
 * and those tests are skipped when no namespace can be made. CodeResolver overrides the two
 * resolve hooks to return a fixed code, so lookup's mapping of failure codes to exceptions runs
 * without any real query. ListResolver returns a fixed list, which exercises the random choice
 * made by the single-address lookup.
 */
#include "libnet/posix/DefaultResolver.h"

#include "libbase/tests/support/NetworkNamespace.h"
#include "libdebug/Exception.h"
#include "libnet/IpAddress.h"
#include "libnet/NameNotFound.h"
#include "libnet/ResolverException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace tamrix {
namespace net {
namespace {

// A resolver with a fixed answer, for the random choice.
class ListResolver : public Resolver {
public:
    using Resolver::lookup;
    explicit ListResolver(const std::vector<IpAddress>& addresses) : m_addresses(addresses) {}
    // Ignores the name and replaces the output with the whole list, duplicates included.
    void lookup(const std::string&, std::vector<IpAddress>* addresses) override { *addresses = m_addresses; }
    std::string lookup(const IpAddress&) override { return std::string(); }

private:
    std::vector<IpAddress> m_addresses;
};

// The system resolver with the outcome of the system calls replaced.
class CodeResolver : public DefaultResolver {
public:
    using DefaultResolver::resolve;
    explicit CodeResolver(int code) : m_code(code) {}
    // Both hooks return the code and leave the output untouched, as a failed system call would.
    int resolve(const std::string&, std::vector<IpAddress>*) override { return m_code; }
    int resolve(const IpAddress&, std::string*) override { return m_code; }

private:
    int m_code;
};

TEST(ResolverTest, NumericAddressesResolveToThemselves)
{
    for (const char* text : {"127.0.0.1", "192.0.2.7", "::1", "2001:db8::17"}) {
        SCOPED_TRACE(text);
        const IpAddress expected(text);
        EXPECT_EQ(expected, DefaultResolver::instance().lookup(text));
        // Pre-filled with an unrelated address; the loop below then proves resolve replaces the
        // vector's contents rather than appending.
        std::vector<IpAddress> all(1, IpAddress("10.9.8.7"));
        ASSERT_EQ(DefaultResolver::FOUND, DefaultResolver::instance().resolve(text, &all));
        ASSERT_FALSE(all.empty());
        for (const IpAddress& address : all)
            EXPECT_EQ(expected, address);
    }
}

// Answered from the hosts file; asked where no query can leave the machine
// should a system lack the entries.
TEST(ResolverTest, LocalhostResolvesToLoopbackAndBack)
{
    std::string failure;
    // The lambda runs inside the namespace; an empty return means success, and any other text is
    // the reason, handed back through failure.
    const tamrix::test::NamespaceOutcome outcome = tamrix::test::runInNetworkNamespace(
        []() -> std::string {
            DefaultResolver& resolver = DefaultResolver::instance();
            std::vector<IpAddress> all;
            resolver.lookup(std::string("localhost"), &all);
            if (all.empty())
                return "no address for localhost";
            for (const IpAddress& address : all)
                if (!(address == IpAddress("::1") || (address.version() == IPV4 && address.data()[0] == 127)))
                    return "not a loopback address: " + address.toString();
            const IpAddress one = resolver.lookup("localhost");
            if (std::find(all.begin(), all.end(), one) == all.end())
                return "the single lookup is not among all: " + one.toString();

            // Testing the name alone collects nothing.
            if (resolver.resolve("localhost", nullptr) != DefaultResolver::FOUND)
                return "localhost alone not found";

            std::string name;
            if (resolver.resolve(IpAddress("127.0.0.1"), &name) != DefaultResolver::FOUND)
                return "127.0.0.1 has no name";
            // The reverse name must be a real name, not empty and not the numeric text echoed
            // back.
            if (name.empty() || name == "127.0.0.1")
                return "reverse name is " + name;
            if (resolver.lookup(IpAddress("127.0.0.1")) != name)
                return "reverse lookup differs from resolve";
            return std::string();
        },
        &failure);
    if (outcome == tamrix::test::NAMESPACE_UNAVAILABLE)
        GTEST_SKIP() << "no network namespace may be created here";
    EXPECT_EQ(tamrix::test::NAMESPACE_PASSED, outcome) << failure;
}

TEST(ResolverTest, EveryFailureCodeBecomesNameNotFound)
{
    // Each of these codes stands for a failure; every one must surface as an exception naming the
    // host.
    for (int code : {1, 2, 3}) {
        SCOPED_TRACE(code);
        CodeResolver resolver(code);
        std::vector<IpAddress> all;
        try {
            resolver.lookup(std::string("mail.example.invalid"), &all);
            ADD_FAILURE() << "no exception";
        } catch (const NameNotFound& e) {
            EXPECT_EQ("name mail.example.invalid not found", e.message());
            EXPECT_EQ("mail.example.invalid", e.name());
        }
        // The single-address form is expected to throw a ResolverException for the same codes.
        EXPECT_THROW(resolver.lookup("mail.example.invalid"), ResolverException);
        EXPECT_THROW(resolver.lookup(IpAddress("192.0.2.1")), NameNotFound);
    }
}

// Names under .invalid never exist. Asked only where no query can leave the
// machine: the name service may then also answer with a temporary failure.
TEST(ResolverTest, UnknownNamesAndAddressesAreNotFound)
{
    std::string failure;
    const tamrix::test::NamespaceOutcome outcome = tamrix::test::runInNetworkNamespace(
        []() -> std::string {
            DefaultResolver& resolver = DefaultResolver::instance();
            const std::string name = "no-such-host.invalid";
            // The sentinel must survive: a failed resolve leaves the vector as it was.
            std::vector<IpAddress> all(1, IpAddress("10.9.8.7"));
            const int code = resolver.resolve(name, &all);
            // Any of the failure codes passes, because a name service cut off from the network may
            // report a temporary failure instead of not found.
            if (code < 1 || code > 3)
                return "resolve gave " + std::to_string(code);
            if (all.size() != 1 || all[0] != IpAddress("10.9.8.7"))
                return "the vector was changed";
            try {
                resolver.lookup(name);
                return "lookup of the name did not fail";
            } catch (const NameNotFound& e) {
                if (e.message() != "name no-such-host.invalid not found")
                    return "wrong text: " + e.message();
            }
            std::string reverse = "unchanged";
            const int reverseCode = resolver.resolve(IpAddress("192.0.2.1"), &reverse);
            if (reverseCode < 1 || reverseCode > 3)
                return "reverse resolve gave " + std::to_string(reverseCode) + " " + reverse;
            if (reverse != "unchanged")
                return "the name was changed";
            try {
                resolver.lookup(IpAddress("192.0.2.1"));
                return "lookup of the address did not fail";
            } catch (const NameNotFound&) {
            }
            return std::string();
        },
        &failure);
    if (outcome == tamrix::test::NAMESPACE_UNAVAILABLE)
        GTEST_SKIP() << "no network namespace may be created here";
    EXPECT_EQ(tamrix::test::NAMESPACE_PASSED, outcome) << failure;
}

TEST(ResolverTest, RandomChoiceCoversEveryListedAddress)
{
    const IpAddress a("192.0.2.1");
    const IpAddress b("192.0.2.2");
    // b is listed twice, so a is expected in about 1 draw of 3, roughly 1000 of 3000; the 700 to
    // 1300 bounds leave room for chance.
    ListResolver resolver({a, b, b});
    std::map<IpAddress, int> seen;
    const int draws = 3000;
    for (int i = 0; i < draws; ++i)
        ++seen[resolver.lookup("x")];
    ASSERT_EQ(2u, seen.size());
    // A listed twice is chosen about twice as often.
    EXPECT_GT(seen[a], 700);
    EXPECT_LT(seen[a], 1300);
    EXPECT_EQ(draws, seen[a] + seen[b]);

    ListResolver single({a});
    EXPECT_EQ(a, single.lookup(std::string("x")));

    // Choosing from an empty list trips the assertion on an empty range instead of returning an
    // address.
    ListResolver none({});
    try {
        none.lookup("x");
        ADD_FAILURE() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Assertion 'first != last' failed", e.message());
    }
}

} // namespace
} // namespace net
} // namespace tamrix
