/*
 * Exercises the LDAP module against a live test directory that sends a search reference ahead of
 * its entries. The tests drive the module whole, or its ClientPool and ThreadPool directly. They
 * stop and resume the server to hold searches in flight, so they can count connections, cancel
 * queued posts and reach the fetch time-out. answer() folds every outcome into one string, so
 * true, false and each failure kind are compared alike. The fixture points the configuration at
 * the one server, under base dc=test, and logs only the module's three lifecycle messages.
 */
#include "ldap/LdapModule.h"
#include "ldap/RecipientQuery.h"

#include "common/Logging.h"
#include "ldap/ClientPool.h"
#include "ldap/ThreadPool.h"
#include "libdebug/Assert.h"
#include "libfridge/tests/FridgeTestSupport.h"
#include "libldap/LdapClient.h"
#include "libldap/LdapError.h"
#include "libldap/LdapSearchResult.h"
#include "libldap/tests/support/SlapdSuiteTest.h"
#include "liblog/LogConfig.h"
#include "libthread/FutureCanceled.h"
#include "libthread/FutureFailed.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

using namespace tamrix;
using namespace tamrix::sorvane;
using sorvane::ldap::LdapModule;
using test::SlapdServer;

namespace {

// "true", "false", or the type and text of what the call threw.
std::string answer(const std::function<bool()>& call)
{
    // Each caught kind gets its own prefix, and the specific kinds come before debug::Exception.
    // Any other exception escapes and fails the test.
    try {
        return call() ? "true" : "false";
    } catch (const thread::FutureCanceled& e) {
        return "canceled: " + e.message();
    } catch (const thread::FutureFailed& e) {
        return "failed: " + e.message();
    } catch (const debug::InvalidArgumentException& e) {
        return "invalid: " + e.message();
    } catch (const debug::Exception& e) {
        return "error: " + e.message();
    }
}

// The server sends ou=elsewhere as a search reference before any entry.
class LdapModuleTest : public test::SlapdSuiteTest {
protected:
    static void SetUpTestSuite() { startServer(0, true); }

    // Only the three lifecycle messages and the LDAP section are enabled. Module id 7 fills the
    // "(module #7)" in each logged line.
    LdapModuleTest()
    {
        log::LogConfig catalogue;
        for (const log::MessageName* m :
             {&common::INFO_LDAP_START, &common::INFO_LDAP_SHUTDOWN, &common::INFO_LDAP_SHUTDOWN_COMPLETE})
            catalogue.messages.set(*m);
        catalogue.sections.set(common::LOG_SECTION_LDAP);
        log = log::Log(sink, catalogue.messages, catalogue.sections);
        log.bindings().set(common::VAR_GENERAL_SVMODULEID, "7");

        tamrix::ldap::LdapConfig directory;
        directory.server.uri = net::Uri(slapd().ldapUri());
        // Priority list 0 holds the only server.
        config.servers[0].push_back(directory);
        config.search.base = "dc=test";
        config.search.filter = "(mail=%(recipient))";
    }

    static bool ask(policy::RecipientQuery& query, const std::string& recipient)
    {
        return query.isValidRecipient(net::EmailAddress(recipient));
    }

    static SlapdServer& slapd() { return server(); }

    fridge_test::RecordingSink sink;
    log::Log log;
    sorvane::ldap::LdapConfig config;
};

} // namespace

// With the default two connections, the module runs two workers for five posters.
TEST_F(LdapModuleTest, ConcurrentPostsShareTwoWorkers)
{
    LdapModule module(config, log);
    module.start();
    EXPECT_TRUE(module.isAlive());
    base::SharedPtr<policy::RecipientQuery> query = module.factory().createRecipientQuery();

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"alice@test", "true"}, {"nobody@test", "false"}, {"alice2@test", "true"},
        {"*@test", "false"},    {"bob@test", "true"},
    };
    std::vector<std::string> answers(cases.size());
    // The server answers nothing until every poster waits: the workers hold
    // the only two connections the pool may make.
    slapd().stop();
    std::vector<std::thread> posters;
    for (std::size_t i = 0; i < cases.size(); ++i)
        posters.emplace_back([&, i] { answers[i] = answer([&] { return ask(*query, cases[i].first); }); });
    // The pause lets all five posters queue behind the two blocked workers before the server
    // answers.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    slapd().resume();
    for (std::thread& poster : posters)
        poster.join();
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(cases[i].second, answers[i]) << cases[i].first;

    module.shutdown();
    module.wait();
    EXPECT_FALSE(module.isAlive());
    // After shutdown the same query no longer reaches a worker, because the post itself is
    // cancelled.
    EXPECT_EQ("canceled: Future canceled", answer([&] { return ask(*query, "alice@test"); }));
    const std::vector<std::string> expected = {"Starting ldap (module #7)", "Stopping ldap (module #7)",
                                               "Shut down ldap (module #7)"};
    EXPECT_EQ(expected, sink.lines());
}

TEST_F(LdapModuleTest, AtMostTwoSearchesAtOnce)
{
    sorvane::ldap::ClientPool pool(config);
    sorvane::ldap::ThreadPool workers(pool, config.connections);
    workers.start();
    slapd().stop();
    std::vector<std::string> answers(5);
    std::vector<std::thread> posters;
    for (std::size_t i = 0; i < answers.size(); ++i) {
        posters.emplace_back([&, i] {
            tamrix::ldap::LdapSearch search;
            search.base = "dc=test";
            search.filter = "(mail=alice@test)";
            answers[i] = answer([&] { return workers.search(search); });
        });
    }
    // Waits until both workers have opened a connection. The pause that follows shows that no
    // third connection appears while three searches still queue, since setLimits caps the pool at
    // config.connections.
    while (pool.size() < 2)
        std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(2u, pool.size());

    // The two running searches are answered; the others are cancelled.
    workers.shutdown();
    // Resumed only after the cancel, so only the two searches already taken are answered.
    slapd().resume();
    for (std::thread& poster : posters)
        poster.join();
    workers.wait();
    // Flushed after the join, so both connections are idle and closed, leaving size 0.
    pool.flush();
    EXPECT_EQ(0u, pool.size());
    int answered = 0;
    for (const std::string& a : answers) {
        if (a == "true")
            ++answered;
        else
            EXPECT_EQ("canceled: Future canceled", a);
    }
    EXPECT_EQ(2, answered);
}

TEST_F(LdapModuleTest, ReferenceBeforeTheEntry)
{
    sorvane::ldap::ClientPool pool(config);
    tamrix::ldap::LdapSearch search;
    search.base = "dc=test";
    search.filter = "(mail=alice@test)";
    // The reference the server sends first is passed over, and the loop reads on to the entry.
    EXPECT_TRUE(pool.search(search));
    search.filter = "(mail=nobody@test)";
    EXPECT_FALSE(pool.search(search));
    // Both searches ran on one connection, reused after each answer.
    EXPECT_EQ(1u, pool.size());
    pool.flush();
}

TEST_F(LdapModuleTest, SilentDirectoryIsAFailureNotUnknown)
{
    // Long enough for the first answer on a loaded machine; the stopped
    // directory never answers within any time.
    sorvane::ldap::ClientPool pool(config, base::Timeout(3.0));
    tamrix::ldap::LdapSearch search;
    search.base = "dc=test";
    search.filter = "(mail=alice@test)";
    // The first search succeeds and leaves one pooled connection, which the second search then
    // takes.
    EXPECT_TRUE(pool.search(search));
    slapd().stop();
    // The stopped server never replies, so remaining falls to 0 and ClientPool::search throws the
    // fetch time-out rather than returning false.
    EXPECT_EQ("error: the fetch operation has timed out", answer([&] { return pool.search(search); }));
    slapd().resume();
    // The connection that timed out was closed, not pooled.
    EXPECT_EQ(0u, pool.size());
}

TEST_F(LdapModuleTest, QueriesAndTemplates)
{
    const struct {
        std::string filter;
        std::string recipient;
        std::string answer;
    } cases[] = {
        {"(mail=%(recipient))", "alice@test", "true"},
        {"(mail=%(recipient))", "nobody@test", "false"},
        // Escaped, the asterisk matches only itself.
        {"(mail=%(recipient))", "*@test", "false"},
        {"(|(mail=%(recipient))(description=100%%))", "bob@test", "true"},
        // Two entries match: the first answers; the size limit the search
        // then reaches is no failure.
        {"(|(mail=%(recipient))(mail=bob@test))", "alice@test", "true"},
        // Not the placeholder: it reaches the directory as written.
        {"(mail=%(Recipient))", "alice@test", "failed: Search failed: 'Bad search filter'"},
        {"(mail=%recipient)", "alice@test", "invalid: missing `('"},
        {"(mail=%(recipient))%", "alice@test", "invalid: missing `('"},
        {"(mail=%(recipient", "alice@test", "invalid: missing `)'"},
    };
    for (const auto& c : cases) {
        config.search.filter = c.filter;
        // A new module for each case, because the factory copies the filter when it is built.
        LdapModule module(config, log);
        module.start();
        base::SharedPtr<policy::RecipientQuery> query = module.factory().createRecipientQuery();
        EXPECT_EQ("LDAP", query->source());
        // Twice: a malformed template fails every call.
        EXPECT_EQ(c.answer, answer([&] { return ask(*query, c.recipient); })) << c.filter;
        // The second call gets the same answer: an invalid template throws on each expansion, and
        // a failed search leaves the worker serving.
        EXPECT_EQ(c.answer, answer([&] { return ask(*query, c.recipient); })) << c.filter;
        module.shutdown();
        module.wait();
    }
}

// Read back as the directory answers it: the recipient's search brings one
// entry without attributes, even where more entries match.
TEST_F(LdapModuleTest, RecipientSearchFetchesOneEntryWithoutAttributes)
{
    // Two entries match, so only the size limit of 1 keeps the second one off the wire.
    config.search.filter = "(|(mail=%(recipient))(mail=bob@test))";
    sorvane::ldap::ClientPool clients(config);
    // The workers are never started; the query is used only to build the search.
    sorvane::ldap::ThreadPool workers(clients, 1);
    const sorvane::ldap::RecipientQuery query(workers, config.search);
    // A separate client reads the raw result, so the limit and the attribute count are seen
    // directly instead of being folded into true or false.
    tamrix::ldap::LdapClient client(config.servers[0].front());
    const base::SharedPtr<tamrix::ldap::LdapSearchResult> result =
        client.search(query.searchFor(net::EmailAddress("alice@test")));
    unsigned entries = 0;
    bool limited = false;
    try {
        for (;;) {
            if (result->fetchNext(base::Timeout(10.0))) {
                ++entries;
                // The "1.1" attribute list leaves each entry with no attributes.
                EXPECT_EQ(0u, result->attributes()) << result->dn();
            } else if (!result->more()) {
                break;
            }
        }
    } catch (const tamrix::ldap::LdapSearchLimitReached&) {
        // Reaching sizeLimit after the one entry ends the read with this exception.
        limited = true;
    }
    EXPECT_EQ(1u, entries);
    EXPECT_TRUE(limited);
}

TEST_F(LdapModuleTest, FactoryAnswersRecipientsOnly)
{
    LdapModule module(config, log);
    policy::Factory& factory = module.factory();
    // Two calls give two distinct objects.
    EXPECT_NE(factory.createRecipientQuery().get(), factory.createRecipientQuery().get());
    const std::function<void()> others[] = {
        [&] { factory.createBatvPolicyQuery(); },   [&] { factory.createBlacklistQuery(); },
        [&] { factory.createFeatureQuery(); },      [&] { factory.createLocalDomainQuery(); },
        [&] { factory.createMailActionQuery(); },   [&] { factory.createTlsPolicyQuery(); },
        [&] { factory.createCertificateQuery(); },  [&] { factory.createIpBlockQuery(); },
    };
    for (const std::function<void()>& create : others) {
        try {
            create();
            ADD_FAILURE() << "a query other than the recipient query was made";
        } catch (const debug::AssertionFailed& e) {
            EXPECT_EQ("not implemented", e.message());
        }
    }
    // Started and stopped without a search: nothing was connected.
    module.start();
    module.shutdown();
    module.wait();
    // The second wait() logs nothing, so start, stop and the one completion make three lines.
    module.wait();
    EXPECT_EQ(3u, sink.lines().size());
}

TEST_F(LdapModuleTest, DirectoryFailuresReachThePoster)
{
    // With no server configured the pool cannot connect, and the failure arrives as FutureFailed
    // with the pool's text.
    config.servers.clear();
    LdapModule module(config, log);
    module.start();
    base::SharedPtr<policy::RecipientQuery> query = module.factory().createRecipientQuery();
    EXPECT_EQ("failed: No server available", answer([&] { return ask(*query, "alice@test"); }));
    module.shutdown();
    module.wait();
}

TEST(LdapRecipientQuery, EscapesFilterValues)
{
    const std::pair<std::string, std::string> cases[] = {
        {"alice@test", "alice@test"},
        {"*(a)\\@test", "\\2a\\28a\\29\\5c@test"},
        {std::string("a\0b", 3), "a\\00b"},
        {"\xc3\xa4", "\xc3\xa4"},
    };
    // Worked cases: '*', '(', ')' and '\' become \2a, \28, \29 and \5c, NUL becomes \00, and bytes
    // above 0x7f pass unchanged.
    for (const auto& c : cases)
        EXPECT_EQ(c.second, sorvane::ldap::RecipientQuery::escapeFilterValue(c.first)) << c.first;
}
