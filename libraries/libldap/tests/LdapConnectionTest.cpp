/*
 * Runs LdapConnection against the suite's running server. The tests cover binding with each
 * method, whole and stepwise searches, decoding of entries, TLS checked against a configured CA,
 * and a server that stops answering. A search given an entry list runs to completion and returns
 * the count. A search without a list returns a message id that fetch then reads one message at a
 * time, and LdapSearchResult works on such an id. Errors arrive as debug::Exception subclasses,
 * and their messages embed the library's own text for the result code.
 */
#include "libdebug/Assert.h"
#include "libldap/LdapError.h"
#include "libldap/LdapLibrary.h"
#include "libldap/LdapSearchResult.h"
#include "libldap/posix/LdapConnection.h"
#include "libldap/posix/LdapLibrary.h"
#include "libldap/tests/support/SlapdSuiteTest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace tamrix {
namespace ldap {

using impl::LdapConnection;
using test::SlapdServer;

namespace {

// The message of the debug::Exception the call throws; "" when it returns.
std::string failure(const std::function<void()>& call)
{
    try {
        call();
    } catch (const debug::Exception& e) {
        return e.message();
    }
    return "";
}

// The text the loaded LDAP library gives for a result code, so expected messages follow the
// library in use.
std::string libraryText(int code)
{
    return ldap::impl::LdapLibrary::instance().ldap_err2string(code);
}

// Elapsed seconds measured on the monotonic clock, so changes to the wall clock do not affect it.
double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Searches the subtree under dc=test, where the test data has two entries that match "(mail=*)".
LdapSearch mailSearch(const std::string& filter = "(mail=*)")
{
    LdapSearch search;
    search.base = "dc=test";
    search.filter = filter;
    search.attributes = {"mail", "audio"};
    return search;
}

class LdapConnectionTest : public test::SlapdSuiteTest {
protected:
    static LdapConfig server(const std::string& uri)
    {
        LdapConfig config;
        config.server.uri = net::Uri(uri);
        config.server.connectTimeout = 5.0;
        return config;
    }

    // The server's plain URI with default auth, which is the anonymous case of the bind table.
    static LdapConfig plain() { return server(slapd().ldapUri()); }
    // The fixture's static server(uri) hides the base class's server(), so the running server is
    // reached under this name.
    static SlapdServer& slapd() { return test::SlapdSuiteTest::server(); }
};

} // namespace

TEST_F(LdapConnectionTest, Binds)
{
    const struct {
        const char* name;
        ldap::BindMethod method;
        std::string user;
        std::string password;
        ldap::LdapAuthConfig::Mechanisms mechanisms;
    } cases[] = {
        {"anonymous", ldap::BIND_BASIC, "", "", {}},
        {"basic", ldap::BIND_BASIC, SlapdServer::ADMIN_DN, SlapdServer::ADMIN_PASSWORD, {}},
        {"simple", ldap::BIND_SIMPLE, SlapdServer::USER_DN, SlapdServer::USER_PASSWORD, {}},
        {"sasl", ldap::BIND_SASL, SlapdServer::USER_NAME, SlapdServer::USER_PASSWORD, {"DIGEST-MD5"}},
    };
    // Each method must bind and then find both mail entries, and the case name tags any failure.
    for (const auto& c : cases) {
        LdapConfig config = plain();
        config.auth.method = c.method;
        config.auth.user = c.user;
        config.auth.password = c.password;
        config.auth.mechanisms = c.mechanisms;
        EXPECT_EQ("", failure([&] {
                      LdapConnection connection(config);
                      LdapEntries entries;
                      EXPECT_EQ(2, connection.search(mailSearch(), entries));
                  }))
            << c.name;
    }

    // With a wrong password, every method gets the library's invalid-credentials text inside the
    // bind message.
    const std::string refused = "Could not bind to server: '" + libraryText(LDAP_INVALID_CREDENTIALS) + "'";
    for (ldap::BindMethod method : {ldap::BIND_BASIC, ldap::BIND_SIMPLE, ldap::BIND_SASL}) {
        LdapConfig config = plain();
        config.auth.method = method;
        config.auth.user = method == ldap::BIND_SASL ? SlapdServer::USER_NAME : SlapdServer::USER_DN;
        config.auth.password = "wrong";
        config.auth.mechanisms = {"DIGEST-MD5"};
        EXPECT_EQ(refused, failure([&] { LdapConnection connection(config); })) << method;
    }

    LdapConfig unsupported = plain();
    // 5 is not a BindMethod value, so the connection fails an assertion instead of binding.
    unsupported.auth.method = static_cast<ldap::BindMethod>(5);
    try {
        LdapConnection connection(unsupported);
        ADD_FAILURE() << "bind method 5 was accepted";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ("Unsupported authentication configuration", e.message());
    }
}

TEST_F(LdapConnectionTest, SearchesAndDecodes)
{
    LdapConnection connection(plain());
    LdapEntries entries;
    EXPECT_EQ(2, connection.search(mailSearch(), entries));
    ASSERT_EQ(2u, entries.size());
    EXPECT_EQ("uid=alice,dc=test", entries.front().dn());
    // Attribute lookup ignores case, so "MAIL" finds "mail".
    const ldap::LdapAttribute& mail = entries.front().attribute("MAIL");
    ASSERT_EQ(2u, mail.size());
    EXPECT_EQ("alice@test", mail.values().front().getString());
    EXPECT_EQ("alice2@test", mail.values().back().getString());
    // A value with a zero byte in the middle keeps its length.
    EXPECT_EQ(std::string("a\0b", 3), entries.back().attribute("audio").values().front().getString());
    // Only the "name=value" prefix is compared, since the rest of the text holds the zero byte.
    EXPECT_EQ("audio=a", toString(entries.back().attribute("audio")).substr(0, 7));

    // No filter and no attribute list: every user attribute of the base.
    LdapSearch base;
    base.base = "uid=bob,dc=test";
    base.scope = ldap::SCOPE_BASE;
    // Base scope returns only the named entry.
    EXPECT_EQ(1, connection.search(base, entries));
    EXPECT_TRUE(entries.front().find("cn") != entries.front().end());

    // A malformed filter fails when the search is sent, while a missing base fails in the result,
    // and the two messages differ to match.
    EXPECT_EQ("Search failed: '" + libraryText(LDAP_FILTER_ERROR) + "'",
              failure([&] { connection.search(mailSearch("(mail=")); }));
    LdapSearch missing = mailSearch();
    missing.base = "dc=absent";
    EXPECT_EQ("Search ended with error: '" + libraryText(LDAP_NO_SUCH_OBJECT) + "'",
              failure([&] { connection.search(missing, entries); }));
}

TEST_F(LdapConnectionTest, SizeLimitOverflowSendsNothing)
{
    LdapConnection connection(plain());
    LdapSearch search = mailSearch();
    const int first = connection.search(search);
    LdapEntries entries;
    // Reads the first search to its end, so no message from it is left pending.
    while (connection.fetch(entries, first, 5.0, false)) {
    }
    // 2147483648 is one more than the largest 32-bit signed value, and the connection refuses it.
    search.sizeLimit = 2147483648u;
    try {
        connection.search(search);
        ADD_FAILURE() << "an overflowing size limit was accepted";
    } catch (const debug::OutOfRangeException& e) {
        EXPECT_EQ("numeric overflow", e.message());
    }
    // The refused search used no message id: nothing went to the server.
    search.sizeLimit = 2147483647u;
    // 2147483647 is the largest value accepted.
    EXPECT_EQ(first + 1, connection.search(search));
}

TEST_F(LdapConnectionTest, FetchesOneMessageAtATime)
{
    LdapConnection connection(plain());
    const int msgid = connection.search(mailSearch());
    LdapEntries entries;
    // fetch with false reads one message per call: the first call adds one entry, the second adds
    // the other, and the third reads the end of the result and returns false.
    EXPECT_TRUE(connection.fetch(entries, msgid, 5.0, false));
    EXPECT_EQ(1u, entries.size());
    EXPECT_TRUE(connection.fetch(entries, msgid, 5.0, false));
    EXPECT_EQ(2u, entries.size());
    EXPECT_FALSE(connection.fetch(entries, msgid, 5.0, false));
    EXPECT_EQ(2u, entries.size());
}

TEST_F(LdapConnectionTest, SearchResult)
{
    const base::SharedPtr<LdapConnection> connection = base::make_shared<LdapConnection>(plain());
    ldap::LdapSearchResult result(connection, connection->search(mailSearch()));
    ASSERT_TRUE(result.fetchNext(5.0));
    EXPECT_EQ("uid=alice,dc=test", result.dn());
    // Only requested attributes that the entry holds are counted, so this entry gives one.
    EXPECT_EQ(1u, result.attributes());
    EXPECT_TRUE(result.hasAttribute("Mail"));
    // Names come back in the stored spelling "mail", even though the lookup used "Mail".
    EXPECT_EQ(std::vector<std::string>{"mail"}, result.getAttributeNames());
    EXPECT_EQ(2u, result.getAttribute("mail").size());
    ASSERT_TRUE(result.fetchNext(5.0));
    EXPECT_EQ("uid=bob,dc=test", result.dn());
    EXPECT_FALSE(result.fetchNext(5.0));
    EXPECT_FALSE(result.more());

    ldap::LdapSearchResult none(connection, connection->search(mailSearch("(mail=nobody@test)")));
    EXPECT_FALSE(none.fetchNext(5.0));
    EXPECT_FALSE(none.more());
    // Asking for the current entry when none was fetched fails the assertion inside entry().
    EXPECT_EQ("Assertion '!m_entries.empty()' failed", failure([&] { none.entry(); }));

    // An abandoned search leaves nothing behind for the next one.
    ldap::LdapSearchResult dropped(connection, connection->search(mailSearch()));
    ASSERT_TRUE(dropped.fetchNext(5.0));
    dropped.abandon();
    EXPECT_FALSE(dropped.more());
    LdapEntries entries;
    // The full second search returns exactly two entries, so nothing from the abandoned search is
    // mixed in.
    EXPECT_EQ(2, connection->search(mailSearch(), entries));
}

TEST_F(LdapConnectionTest, TlsVerifiedAgainstTheConfiguredCa)
{
    LdapConfig ldaps = server(slapd().ldapsUri());
    LdapConfig startTls = plain();
    startTls.tls.startTls = true;
    // LDAPS and StartTLS must both work with the server's CA, and each config is then given the
    // other CA for the failure checks below.
    for (LdapConfig* config : {&ldaps, &startTls}) {
        config->tls.caCertFile = io::Path(slapd().caFile());
        EXPECT_EQ("", failure([&] {
                      LdapConnection connection(*config);
                      LdapEntries entries;
                      EXPECT_EQ(2, connection.search(mailSearch(), entries));
                  }))
            << config->server.uri.toString();
        config->tls.caCertFile = io::Path(slapd().otherCaFile());
    }
    // With the wrong CA, LDAPS fails while binding, whereas StartTLS fails at its start-tls step.
    EXPECT_EQ(0u, failure([&] { LdapConnection connection(ldaps); }).find("Could not bind to server: '"));
    EXPECT_EQ(0u, failure([&] { LdapConnection connection(startTls); }).find("Could not start tls: '"));

    // Capitals in the scheme still ask for TLS.
    LdapConfig capitals = server("LDAPS" + slapd().ldapsUri().substr(5));
    capitals.tls.caCertFile = io::Path(slapd().caFile());
    EXPECT_EQ("", failure([&] { LdapConnection connection(capitals); }));
}

TEST_F(LdapConnectionTest, SilentServer)
{
    LdapConnection connection(plain());
    slapd().stop();
    const int msgid = connection.search(mailSearch());
    LdapEntries entries;
    const auto start = std::chrono::steady_clock::now();
    // With the server stopped, the fetch must end through its own 0.5-second time-out.
    EXPECT_THROW(connection.fetch(entries, msgid, 0.5, false), ldap::LdapFetchTimedOut);
    const double waited = secondsSince(start);
    // The lower bound leaves room for timer slack, and the upper bound shows the fetch did not
    // hang.
    EXPECT_GE(waited, 0.45);
    EXPECT_LT(waited, 3.0);

    // A bind that gets no answer gives up after the connect time-out.
    LdapConfig quick = plain();
    quick.server.connectTimeout = 0.5;
    const auto bindStart = std::chrono::steady_clock::now();
    EXPECT_EQ(0u, failure([&] { LdapConnection silent(quick); }).find("Could not bind to server: '"));
    EXPECT_LT(secondsSince(bindStart), 3.0);
    slapd().resume();

    // The operation time-out of the bind does not cut a fetch without a
    // limit of its own.
    LdapConnection patient(quick);
    const int later = patient.search(mailSearch());
    slapd().stop();
    // The server stays stopped for 1.5 seconds, three times the 0.5-second connect time-out,
    // before it answers again.
    std::thread thaw([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        slapd().resume();
    });
    LdapEntries all;
    // A time-out of 0.0 with true reads every message with no limit, so both entries arrive after
    // the resume.
    EXPECT_EQ("", failure([&] { patient.fetch(all, later, 0.0, true); }));
    thaw.join();
    EXPECT_EQ(2u, all.size());
}

TEST(LdapConnectionLimit, ServerSizeLimitKeepsTheFirstEntry)
{
    // This test has no suite fixture, so it loads the library itself by the default name.
    ldap::setupLdapLibrary(io::Path());
    // A separate server built with 1; the checks below expect it to return only one entry.
    SlapdServer limited(1);
    LdapConfig config;
    config.server.uri = net::Uri(limited.ldapUri());
    LdapConnection connection(config);
    LdapEntries entries;
    // The limit error is thrown after the first entry has been stored, so entries keeps that
    // entry.
    EXPECT_THROW(connection.search(mailSearch(), entries), ldap::LdapSearchLimitReached);
    ASSERT_EQ(1u, entries.size());
    EXPECT_EQ("uid=alice,dc=test", entries.front().dn());
}

} // namespace ldap
} // namespace tamrix
