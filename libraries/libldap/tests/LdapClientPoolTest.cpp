/*
 * Tests the client pool and the priority client factory against the running server from the suite
 * fixture. The pool hands out clients through acquire and takes them back through reuse, and a
 * client dropped without reuse is closed. setLimits sets the lower and upper counts, and an upper
 * count of 0 means no upper bound. The priority factory tries servers by their numeric key and
 * skips servers that failed within its failed time-out. Failures from either one reach the caller
 * as LdapError.
 */
#include "libldap/LdapClientPool.h"
#include "libldap/LdapError.h"
#include "libldap/LdapLibrary.h"
#include "libldap/PriorityLdapClientFactory.h"
#include "libldap/tests/support/SlapdSuiteTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace tamrix {
namespace ldap {

namespace {

// One server with a 5-second connect time-out, shorter than the 30-second default.
LdapConfig poolServer(const std::string& uri)
{
    LdapConfig config;
    config.server.uri = net::Uri(uri);
    config.server.connectTimeout = 5.0;
    return config;
}

// Nothing listens there: connecting is refused at once.
std::string deadUri()
{
    return "ldap://127.0.0.1:" + std::to_string(test::freeLocalPort());
}

// Returns the LdapError message of a failed acquire, or "" when acquire returns a client.
std::string acquireFailure(LdapClientPool& pool)
{
    try {
        pool.acquire();
    } catch (const ldap::LdapError& e) {
        return e.message();
    }
    return "";
}

class LdapClientPoolTest : public test::SlapdSuiteTest {
protected:
    // A single priority-0 server pointing at the suite's running server.
    static LdapClientPoolConfig single()
    {
        LdapClientPoolConfig config;
        config.servers[0].push_back(poolServer(server().ldapUri()));
        return config;
    }
};

} // namespace

TEST_F(LdapClientPoolTest, LimitsMakeTheThirdCallerWait)
{
    LdapClientPool pool(single());
    // With a lower limit of 1 and an upper limit of 2, the first two acquires open clients and a
    // third acquire must wait.
    pool.setLimits(1, 2);
    base::SharedPtr<LdapClient> first = pool.acquire();
    base::SharedPtr<LdapClient> second = pool.acquire();
    EXPECT_EQ(2u, pool.size());

    std::atomic<bool> served(false);
    LdapClient* third = nullptr;
    std::thread caller([&] {
        base::SharedPtr<LdapClient> client = pool.acquire();
        third = client.get();
        served = true;
        pool.reuse(client);
    });
    // requests counts the waiting caller too, so a count of 3 means the thread is already blocked
    // inside acquire.
    while (pool.requests() < 3)
        std::this_thread::yield();
    EXPECT_FALSE(served);
    EXPECT_EQ(2u, pool.size());

    LdapClient* returned = first.get();
    // Reusing the first client wakes the waiting thread, which gets that same client instead of a
    // new one, so the size stays 2.
    pool.reuse(first);
    first = base::SharedPtr<LdapClient>();
    caller.join();
    EXPECT_TRUE(served);
    EXPECT_EQ(returned, third);
    EXPECT_EQ(2u, pool.size());

    // Released without reuse: closed.
    second = base::SharedPtr<LdapClient>();
    EXPECT_EQ(1u, pool.size());
    // The thread reused its client and second was dropped, so no caller holds a client any more.
    EXPECT_EQ(0u, pool.requests());
    // flush removes the idle client left in the pool.
    pool.flush();
    EXPECT_TRUE(pool.empty());
}

TEST_F(LdapClientPoolTest, NoUpperLimit)
{
    LdapClientPool pool(single());
    // An upper limit of 0 means no upper bound, so three clients are open at the same time.
    pool.setLimits(1, 0);
    base::SharedPtr<LdapClient> clients[3] = {pool.acquire(), pool.acquire(), pool.acquire()};
    EXPECT_EQ(3u, pool.size());
    EXPECT_TRUE(clients[2]->isAlive());
}

TEST_F(LdapClientPoolTest, LowerPriorityAnswersWhenTheFirstIsDown)
{
    LdapClientPoolConfig::Servers servers;
    // Priority 0 is a refused port and priority 5 is the live server, so the factory falls through
    // to 5 and counts one failure.
    servers[0].push_back(poolServer(deadUri()));
    servers[5].push_back(poolServer(server().ldapUri()));
    ldap::PriorityLdapClientFactory factory(servers);
    base::SharedPtr<LdapClient> client = factory.create();
    EXPECT_TRUE(client->isAlive());
    EXPECT_EQ(1u, factory.failed());
    // The failed time-out starts at 0, so by default a dead server is tried again on each create.
    EXPECT_EQ(0.0, factory.failedTimeout().seconds());

    // Within the failed time-out the dead server is skipped, not retried.
    factory.setFailedTimeout(3600.0);
    EXPECT_EQ(3600.0, factory.failedTimeout().seconds());
    factory.create();
    EXPECT_EQ(1u, factory.failed());
}

TEST_F(LdapClientPoolTest, FailuresReachTheCaller)
{
    LdapClientPoolConfig down;
    down.servers[0].push_back(poolServer(deadUri()));
    down.servers[3].push_back(poolServer(deadUri()));
    LdapClientPool pool(down);
    // Both servers refuse, so the caller sees a bind error, and the pool keeps no client and no
    // pending request.
    EXPECT_EQ(0u, acquireFailure(pool).find("Could not bind to server: '"));
    EXPECT_EQ(0u, pool.size());
    EXPECT_EQ(0u, pool.requests());

    // With no servers configured, acquire fails at once.
    LdapClientPool none{LdapClientPoolConfig()};
    EXPECT_EQ("No server available", acquireFailure(none));
    EXPECT_EQ(0u, none.size());
    EXPECT_EQ(0u, none.requests());

    // Every server skipped as failed: no server was tried.
    LdapClientPoolConfig::Servers servers;
    servers[0].push_back(poolServer(deadUri()));
    ldap::PriorityLdapClientFactory factory(servers);
    factory.setFailedTimeout(3600.0);
    // The first create tries the dead server and marks it failed; the second create skips it and
    // has no server left.
    EXPECT_THROW(factory.create(), ldap::LdapError);
    try {
        factory.create();
    } catch (const ldap::LdapError& e) {
        EXPECT_EQ("No server available", e.message());
    }
}

} // namespace ldap
} // namespace tamrix
