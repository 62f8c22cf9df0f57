// The module's client pool against the fake velocitor server, with the time
// of every question given: which questions reach the server and which are
// answered from the nine caches.
#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "velocitor/tests/FakeServerSettings.h"
#include "velocitor/ClientPool.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace sorvane {
namespace velocitor {
namespace {

using tamrix::velocitor::test::FakeVelocitorServer;

class VelocitorClientPoolTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (!server.started())
            GTEST_SKIP() << server.failure();
        pool.reset(new ClientPool(test::fakeServerSettings(server)));
    }

    // Whether the recipient is valid as the pool answers at the time.
    bool recipient(const std::string& address, double at)
    {
        RecipientRequestPacket request;
        request.recipient = net::EmailAddress(address);
        RecipientResponsePacket response;
        pool->query(request, response, t0 + base::Timeout(at));
        return response.valid;
    }

    FakeVelocitorServer server{R"({"kinds": {"2": [{"answer": {"0": true}}],
                                             "1": [{"answer": {"0": false}}],
                                             "3": [{"error": "busy"}, {"answer": {"0": 2}}]}})"};
    base::UniquePtr<ClientPool> pool;
    // Far enough from the pool's making that the first question sweeps.
    const base::Timestamp t0 = base::Timestamp::now() + base::Timeout(100.0);
};

TEST_F(VelocitorClientPoolTest, HitsWithinTheLifetimeAndNewKeys)
{
    EXPECT_TRUE(recipient("a@example.org", 0));
    EXPECT_TRUE(recipient("a@example.org", 59));
    EXPECT_EQ(1u, server.requests(2));
    // Another address is another key.
    EXPECT_TRUE(recipient("b@example.org", 59));
    EXPECT_EQ(2u, server.requests(2));

    // A negative answer is remembered as well.
    LocalDomainRequestPacket domain;
    domain.domain = net::DomainName("example.org");
    LocalDomainResponsePacket local;
    local.local = true;
    pool->query(domain, local, t0);
    EXPECT_FALSE(local.local);
    local.local = true;
    pool->query(domain, local, t0 + base::Timeout(30.0));
    EXPECT_FALSE(local.local);
    EXPECT_EQ(1u, server.requests(1));

    // Mail-action keys differ in any one field.
    MailActionRequestPacket action;
    action.client = net::IpAddress("192.0.2.1");
    action.sender = net::EmailAddress("s@example.org");
    action.recipient = net::EmailAddress("r@example.org");
    action.mailType = MailType{1, 0};
    MailActionResponsePacket actions;
    pool->query(action, actions, t0);
    pool->query(action, actions, t0);
    EXPECT_EQ(1u, server.requests(8));
    MailActionRequestPacket other = action;
    other.mailType.minor = 5;
    pool->query(other, actions, t0);
    other = action;
    other.afterFreezing = 1;
    pool->query(other, actions, t0);
    other = action;
    other.sender = net::EmailAddress("t@example.org");
    pool->query(other, actions, t0);
    EXPECT_EQ(4u, server.requests(8));
}

TEST_F(VelocitorClientPoolTest, FailuresAreNotRemembered)
{
    BlacklistRequestPacket request;
    request.client = net::IpAddress("192.0.2.1");
    BlacklistResponsePacket response;
    EXPECT_THROW(pool->query(request, response, t0), debug::Exception);
    EXPECT_EQ(0u, pool->cached());
    pool->query(request, response, t0);
    EXPECT_EQ(2, response.listing);
    const std::size_t asked = server.requests(3);
    pool->query(request, response, t0);
    EXPECT_EQ(asked, server.requests(3));
}

TEST_F(VelocitorClientPoolTest, ExpiryAndSweeps)
{
    // Stored at t0, expiring at t0 + 60; sweeps at most every 6 s.
    EXPECT_TRUE(recipient("a@example.org", 0));
    EXPECT_TRUE(recipient("b@example.org", 50)); // sweeps at 50: a stays
    EXPECT_TRUE(recipient("a@example.org", 55.5)); // no sweep: a is a hit
    EXPECT_EQ(2u, server.requests(2));
    // The sweep at exactly t0 + 60 keeps the entry expiring then.
    EXPECT_TRUE(recipient("a@example.org", 60));
    EXPECT_EQ(2u, server.requests(2));
    // Expired but not yet swept (the last sweep was at 60): still served.
    EXPECT_TRUE(recipient("a@example.org", 65.5));
    EXPECT_EQ(2u, server.requests(2));
    // The next sweep removes it: asked again.
    EXPECT_TRUE(recipient("a@example.org", 66.5));
    EXPECT_EQ(3u, server.requests(2));
}

TEST_F(VelocitorClientPoolTest, FullCacheStillAsksButRemembersNoMore)
{
    pool.reset(new ClientPool(test::fakeServerSettings(server), 2));
    EXPECT_TRUE(recipient("a@example.org", 0));
    EXPECT_TRUE(recipient("b@example.org", 0));
    EXPECT_TRUE(recipient("c@example.org", 0));
    EXPECT_TRUE(recipient("c@example.org", 1));
    EXPECT_EQ(4u, server.requests(2));
    EXPECT_EQ(2u, pool->cached());
    // The remembered ones are still hits; each kind has a limit of its own.
    EXPECT_TRUE(recipient("a@example.org", 1));
    EXPECT_TRUE(recipient("b@example.org", 1));
    EXPECT_EQ(4u, server.requests(2));
    CertificateRequestPacket certificate;
    certificate.name = "clients";
    CertificateResponsePacket trusted;
    pool->query(certificate, trusted, t0);
    pool->query(certificate, trusted, t0);
    EXPECT_EQ(1u, server.requests(6));
    // Once the old answers are swept there is room again.
    EXPECT_TRUE(recipient("c@example.org", 70));
    EXPECT_TRUE(recipient("c@example.org", 71));
    EXPECT_EQ(5u, server.requests(2));
}

TEST_F(VelocitorClientPoolTest, CertificatesLastLonger)
{
    CertificateRequestPacket request;
    request.name = "clients";
    CertificateResponsePacket response;
    pool->query(request, response, t0);
    pool->query(request, response, t0 + base::Timeout(899.0));
    EXPECT_EQ(1u, server.requests(6));
    pool->query(request, response, t0 + base::Timeout(1000.0));
    EXPECT_EQ(2u, server.requests(6));
    // Any other kind is gone after 60 s and a sweep.
    EXPECT_TRUE(recipient("a@example.org", 0));
    EXPECT_TRUE(recipient("a@example.org", 70));
    EXPECT_EQ(2u, server.requests(2));
}

TEST_F(VelocitorClientPoolTest, FlushEmptiesAllNine)
{
    const net::IpAddress client("192.0.2.1");
    LocalDomainRequestPacket localDomain;
    LocalDomainResponsePacket localDomainAnswer;
    pool->query(localDomain, localDomainAnswer);
    RecipientRequestPacket recipientRequest;
    RecipientResponsePacket recipientAnswer;
    pool->query(recipientRequest, recipientAnswer);
    BatvPolicyRequestPacket batv;
    BatvPolicyResponsePacket batvAnswer;
    pool->query(batv, batvAnswer);
    TlsPolicyRequestPacket tls;
    TlsPolicyResponsePacket tlsAnswer;
    pool->query(tls, tlsAnswer);
    CertificateRequestPacket certificate;
    CertificateResponsePacket certificateAnswer;
    pool->query(certificate, certificateAnswer);
    FeatureRequestPacket feature;
    FeatureResponsePacket featureAnswer;
    pool->query(feature, featureAnswer);
    MailActionRequestPacket mailAction;
    MailActionResponsePacket mailActionAnswer;
    pool->query(mailAction, mailActionAnswer);
    IpBlockRequestPacket block;
    block.address = client;
    IpBlockResponsePacket blockAnswer;
    pool->query(block, blockAnswer);
    server.setScenario(R"({"kinds": {"3": [{"answer": {"0": 1}}]}})");
    BlacklistRequestPacket blacklist;
    BlacklistResponsePacket blacklistAnswer;
    pool->query(blacklist, blacklistAnswer);
    EXPECT_EQ(9u, pool->cached());
    EXPECT_EQ(1u, pool->connections());

    pool->flush();
    EXPECT_EQ(0u, pool->cached());
    EXPECT_EQ(0u, pool->connections());
    pool->query(blacklist, blacklistAnswer);
    EXPECT_EQ(1, blacklistAnswer.listing);
    EXPECT_EQ(2u, server.requests(3));
}

} // namespace
} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
