/*
 * Tests the stub resolver end to end against servers on the loopback address. dnsmasq answers from
 * RECORDS, or a scripted server stays silent, while LocalResolverFiles writes the resolv.conf
 * text, the hosts file and the alias table. Each test writes the files, builds a resolver with
 * resolver(), then checks addresses, canonical names, aliases or failure text. It counts what
 * reached dnsmasq with queries() to prove which names were asked. When a server cannot run, the
 * test is skipped rather than failed.
 */
#include "libdns/Resolver.h"

#include "libbase/UniquePtr.h"
#include "libdebug/tests/MessageOf.h"
#include "libdns/AresError.h"
#include "libdns/DnsResolverConfig.h"
#include "libdns/tests/Dnsmasq.h"
#include "libdns/tests/LocalResolverFiles.h"
#include "libdns/tests/ScriptedDnsServer.h"
#include "libnet/NameNotFound.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/posix/DefaultSelectFactory.h"
#include "libnet/posix/DefaultSocketFactory.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace dns {
namespace {

using debug::test::messageOf;

// What dnsmasq knows: only these records and, under the --local domains,
// that other names do not exist; other names are REFUSED. Each
// --host-record also gives the PTR records of its addresses.
const std::vector<std::string> RECORDS = {
    "--local=/test/",
    "--local=/example/",
    "--local=/example.org/",
    "--local=/arpa/",
    "--host-record=dual.test,192.0.2.20,2001:db8::20",
    "--host-record=v6only.test,2001:db8::6",
    "--host-record=both.test,192.0.2.30",
    "--host-record=10.1.2.3.example,192.0.2.50",
    "--host-record=mx1.example.org,10.0.0.7",
    "--host-record=host.b.example,192.0.2.60",
    "--cname=www.test,dual.test",
    "--mx-host=mail.test,mx1.example.org,10",
    "--ptr-record=5.2.0.192.in-addr.arpa,named.test",
    "--ptr-record=1.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.0.8.b.d.0.1.0.0.2.ip6.arpa,six.test",
};

// Comma-joined text of the addresses in their order, empty for none.
std::string join(const std::vector<net::IpAddress>& addresses)
{
    std::string text;
    for (const net::IpAddress& address : addresses)
        text += (text.empty() ? "" : ",") + address.toString();
    return text;
}

class ResolverTest : public testing::Test {
protected:
    // False when dnsmasq cannot run here; the test then skips.
    bool startDnsmasq()
    {
        // The config is pointed at the server's port even if it did not start; the caller checks
        // the returned flag.
        dnsmasq.reset(new test::Dnsmasq(RECORDS));
        config.nameservers.assign(1, net::IpAddress::LOCALHOST);
        config.port = dnsmasq->port();
        return dnsmasq->started();
    }

    // A resolver over the files as last written.
    base::UniquePtr<Resolver> resolver()
    {
        // Built fresh on each call, so files written after this call do not affect the returned
        // resolver.
        return base::UniquePtr<Resolver>(
            new Resolver(config, net::DefaultSocketFactory::instance(), net::DefaultSelectFactory::instance()));
    }

    // The addresses of a forward lookup, or the failure text.
    static std::string forward(Resolver& resolver, const std::string& name)
    {
        std::vector<net::IpAddress> addresses;
        try {
            // lookup throws on failure; forward turns that into its message so a test can compare
            // success and failure as text.
            resolver.lookup(name, &addresses);
        } catch (const debug::Exception& e) {
            return e.message();
        }
        return join(addresses);
    }

    // Counts come from dnsmasq's log, and "*" matches any type.
    int queries(const std::string& name, const std::string& type = "*") { return dnsmasq->queries(name, type); }

    test::LocalResolverFiles files;
    base::UniquePtr<test::Dnsmasq> dnsmasq;
    DnsResolverConfig config;
};

// A macro because GTEST_SKIP returns only from the function it is written in; the do-while makes
// it one statement.
#define START_DNSMASQ()                                \
    do {                                               \
        if (!startDnsmasq())                           \
            GTEST_SKIP() << dnsmasq->failure();        \
    } while (0)

TEST_F(ResolverTest, ForwardLookupGivesIpv4ThenIpv6Addresses)
{
    START_DNSMASQ();
    files.write("lookup bind\nsearch test\n");
    const base::UniquePtr<Resolver> r = resolver();
    EXPECT_EQ("192.0.2.20,2001:db8::20", forward(*r, "dual.test"));
    // "dual" has no dot, fewer than the default ndots of 1, so it is asked under the search domain
    // test first.
    EXPECT_EQ("192.0.2.20,2001:db8::20", forward(*r, "dual"));
    // No A record: the AAAA records are asked for all the same.
    EXPECT_EQ("2001:db8::6", forward(*r, "v6only.test"));
    EXPECT_EQ("name nothere.test not found", forward(*r, "nothere.test"));
    std::vector<net::IpAddress> none;
    // An invalid name throws instead of giving a not-found message.
    EXPECT_THROW(r->lookup("host..", &none), debug::InvalidArgumentException);

    // The vector starts with one unrelated address; the expected text holds only the answer's two
    // addresses.
    std::vector<net::IpAddress> addresses(1, net::IpAddress("198.51.100.1"));
    std::string canonical;
    std::vector<std::string> aliases;
    EXPECT_TRUE(r->lookup("www.test", &addresses, &canonical, &aliases, nullptr, ~ResolverFlagSet()));
    EXPECT_EQ("192.0.2.20,2001:db8::20", join(addresses));
    EXPECT_EQ("dual.test", canonical);
    EXPECT_EQ(std::vector<std::string>{"www.test"}, aliases);
    // Through the network resolver interface.
    net::Resolver& generic = *r;
    // The base interface returns a single address; v6only.test has only the one.
    EXPECT_EQ(net::IpAddress("2001:db8::6"), generic.lookup("v6only.test"));
}

TEST_F(ResolverTest, AddressLiteralsNeedNoQuestion)
{
    START_DNSMASQ();
    files.write("lookup bind\n");
    const base::UniquePtr<Resolver> r = resolver();
    // For a literal, the address is added after the one already in the vector, and the alias list
    // that held "old" is emptied.
    std::vector<net::IpAddress> addresses(1, net::IpAddress("198.51.100.1"));
    std::string canonical;
    std::vector<std::string> aliases(1, "old");
    EXPECT_TRUE(r->lookup("10.1.2.3", &addresses, &canonical, &aliases, nullptr, ~ResolverFlagSet()));
    EXPECT_EQ("198.51.100.1,10.1.2.3", join(addresses));
    EXPECT_EQ("10.1.2.3", canonical);
    EXPECT_TRUE(aliases.empty());
    EXPECT_EQ("192.0.2.50", forward(*r, "10.1.2.3.example"));
    // Starts with no digit: a name for the sources, asked under the search
    // domain that the host name gives.
    EXPECT_EQ("name ::1 not found", forward(*r, "::1"));
    EXPECT_EQ(1, queries("::1.test", "A"));
    // Neither the literal nor the literal under the search domain reached the server.
    EXPECT_EQ(0, queries("10.1.2.3"));
    EXPECT_EQ(0, queries("10.1.2.3.test"));
}

TEST_F(ResolverTest, LookupOrderChoosesBetweenHostsFileAndDns)
{
    START_DNSMASQ();
    const std::string hosts = "192.0.2.31 both.test\n192.0.2.32 fileonly.test\n192.0.2.33 canon.test nick\n";
    files.write("lookup file bind\n", hosts);
    const base::UniquePtr<Resolver> fileFirst = resolver();
    // With the file first, the hosts file answers and DNS is never asked.
    EXPECT_EQ("192.0.2.31", forward(*fileFirst, "both.test"));
    EXPECT_EQ(0, queries("both.test"));
    std::vector<net::IpAddress> addresses;
    std::string canonical;
    std::vector<std::string> aliases;
    // Hosts-file names match regardless of case; the alias comes back as the file wrote it.
    EXPECT_TRUE(fileFirst->lookup("NICK", &addresses, &canonical, &aliases, nullptr, ~ResolverFlagSet()));
    EXPECT_EQ("192.0.2.33", join(addresses));
    EXPECT_EQ("canon.test", canonical);
    EXPECT_EQ(std::vector<std::string>{"nick"}, aliases);

    files.write("lookup bind file\n", hosts);
    const base::UniquePtr<Resolver> dnsFirst = resolver();
    EXPECT_EQ("192.0.2.30", forward(*dnsFirst, "both.test"));
    EXPECT_EQ("192.0.2.32", forward(*dnsFirst, "fileonly.test"));
    // The hosts file knows names as written: no search domain, no final
    // dot removed.
    EXPECT_EQ("name fileonly not found", forward(*dnsFirst, "fileonly"));
    EXPECT_EQ("name fileonly.test. not found", forward(*dnsFirst, "fileonly.test."));
}

TEST_F(ResolverTest, AnAliasIsReplacedOnceAndAskedWithoutTheSearchList)
{
    START_DNSMASQ();
    // ndots:5 would put the search domain first for every name here; the alias table maps mail,
    // gone and loop.
    files.write("lookup bind\nsearch a.example\noptions ndots:5\n", "",
                "mail mx1.example.org\ngone nothere.example.org\nloop mail\n");
    const base::UniquePtr<Resolver> r = resolver();
    EXPECT_EQ("10.0.0.7", forward(*r, "MAIL"));
    // One question for the target and none under a.example show the target skipped the search
    // list.
    EXPECT_EQ(1, queries("mx1.example.org", "A"));
    EXPECT_EQ(0, queries("mx1.example.org.a.example"));
    // The error names the alias as the caller gave it.
    EXPECT_EQ("name gone not found", forward(*r, "gone"));
    // The target is not looked up in the alias table again.
    EXPECT_EQ("name loop not found", forward(*r, "loop"));
    // Still one: the loop lookup asked for mail itself, not mx1.example.org.
    EXPECT_EQ(1, queries("mx1.example.org", "A"));
    // A refused question may be tried again.
    EXPECT_LE(1, queries("mail", "A"));
}

TEST_F(ResolverTest, TypedQuestionsTryTheCandidateNamesInTurn)
{
    START_DNSMASQ();
    files.write("search a.example b.example\n");
    const base::UniquePtr<Resolver> r = resolver();
    std::vector<A> a;
    // host.a.example does not exist under --local=/example/, so host.b.example is tried next and
    // answers; the search stops there, so the bare name is never asked.
    r->resolve<A>("host", &a, nullptr, nullptr, nullptr, USE_SEARCH_LIST);
    ASSERT_EQ(1u, a.size());
    EXPECT_EQ("192.0.2.60", a[0].address.toString());
    EXPECT_EQ(1, queries("host.a.example", "A"));
    EXPECT_EQ(1, queries("host.b.example", "A"));
    EXPECT_EQ(0, queries("host"));
    // Without the search list the name is asked as it is; the server's
    // refusal passes.
    EXPECT_THROW(r->resolve<A>("host", &a, nullptr, nullptr, nullptr, ResolverFlagSet()), AresError);
    // A failure on an absolute name keeps its final dot in the message.
    EXPECT_EQ("name nothere.test. not found",
              messageOf([&] { r->resolve<A>("nothere.test.", &a, nullptr, nullptr, nullptr, ~ResolverFlagSet()); }));

    std::vector<Mx> mx;
    r->resolve<Mx>("mail.test", &mx, nullptr, nullptr, nullptr, ResolverFlagSet());
    ASSERT_EQ(1u, mx.size());
    EXPECT_EQ("mx1.example.org", mx[0].exchange);
    std::vector<Cname> cname;
    r->resolve("www.test", &cname, nullptr, ~ResolverFlagSet());
    ASSERT_EQ(1u, cname.size());
    EXPECT_EQ("dual.test", cname[0].name);
    // dual.test has addresses but no CNAME record, so this question finds nothing.
    EXPECT_EQ("name dual.test not found", messageOf([&] { r->resolve("dual.test", &cname, nullptr, ResolverFlagSet()); }));
}

TEST_F(ResolverTest, ReverseLookupAsksDnsOnly)
{
    START_DNSMASQ();
    files.write("lookup file bind\n", "192.0.2.1 listed.test\n");
    const base::UniquePtr<Resolver> r = resolver();
    EXPECT_EQ("named.test", r->lookup(net::IpAddress("192.0.2.5")));
    EXPECT_EQ("six.test", r->lookup(net::IpAddress("2001:db8::1")));
    EXPECT_EQ("dual.test", r->lookup(net::IpAddress("192.0.2.20")));
    EXPECT_EQ("192.0.2.1", forward(*r, "listed.test"));
    // Reverse lookup ignores the hosts file even with file in the order, and the error names the
    // in-addr.arpa question.
    EXPECT_THROW(r->lookup(net::IpAddress("192.0.2.1")), net::NameNotFound);
    EXPECT_EQ("name 1.2.0.192.in-addr.arpa not found", messageOf([&] { r->lookup(net::IpAddress("192.0.2.1")); }));
}

TEST_F(ResolverTest, DnsTimeOutFallsBackToTheHostsFile)
{
    // The rule makes the server answer no query, so every question times out.
    const test::ScriptedDnsServer server(R"([{"name": "*", "silent": true}])");
    if (!server.started())
        GTEST_SKIP() << server.failure();
    config.nameservers.assign(1, net::IpAddress::LOCALHOST);
    config.port = server.port();
    // timeout:1 and attempts:1 keep the wait for each timed-out question short.
    files.write("lookup bind file\noptions timeout:1 attempts:1\n", "192.0.2.40 quiet.test\n");
    const base::UniquePtr<Resolver> fallback = resolver();
    // The DNS timeout sends the lookup on to the hosts file.
    EXPECT_EQ("192.0.2.40", forward(*fallback, "quiet.test"));
    std::vector<A> a;
    // A typed question has no hosts-file fallback, so the timeout reaches the caller as
    // net::OperationTimedOut.
    EXPECT_THROW(fallback->resolve<A>("quiet.test", &a, nullptr, nullptr, nullptr, ResolverFlagSet()),
                 net::OperationTimedOut);

    files.write("lookup bind\noptions timeout:1 attempts:1\n", "192.0.2.40 quiet.test\n");
    const base::UniquePtr<Resolver> dnsOnly = resolver();
    // Without the file source, lookup reports the timeout as a name not found.
    EXPECT_EQ("name quiet.test not found", forward(*dnsOnly, "quiet.test"));
}

TEST_F(ResolverTest, AResolverKeepsTheTablesItWasBuiltWith)
{
    // The hosts file only: no question is asked.
    files.write("lookup file\n", "10.0.0.1 alpha\n", "web alpha\n");
    const base::UniquePtr<Resolver> before = resolver();
    files.write("lookup file\n", "10.0.0.2 alpha\n", "www alpha\n");
    const base::UniquePtr<Resolver> after = resolver();
    EXPECT_EQ("10.0.0.1", forward(*before, "alpha"));
    EXPECT_EQ("10.0.0.1", forward(*before, "web"));
    // before still holds the old alias table, so www is unknown to it.
    EXPECT_EQ("name www not found", forward(*before, "www"));
    EXPECT_EQ("10.0.0.2", forward(*after, "alpha"));
    EXPECT_EQ("10.0.0.2", forward(*after, "www"));
}

} // namespace
} // namespace dns
} // namespace tamrix
