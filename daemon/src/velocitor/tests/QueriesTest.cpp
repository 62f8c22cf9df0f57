// The nine questions through the library pool against the fake velocitor
// server: each kind's request as the server decodes it, each answer as the
// daemon reads it, all over one connection with its sequence numbers, one
// request per kind.
#include "libnet/posix/DefaultResolver.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libvelocitor/tests/FakeVelocitorServer.h"
#include "velocitor/Packets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace velocitor {
namespace {

using tamrix::velocitor::test::FakeVelocitorServer;

// One answer for each of the nine kinds, in the same order as the questions below.
const char* const SCENARIO = R"({"kinds": {
    "1": [{"answer": {"0": true}}],
    "2": [{"answer": {"0": true}}],
    "3": [{"answer": {"0": 2}}],
    "4": [{"answer": {"0": 1}}],
    "5": [{"answer": {"0": 2, "1": "ca", "2": "mx.example"}}],
    "6": [{"answer": {"0": ["first", "second"]}}],
    "7": [{"answer": {"0": [0, 1, 6]}}],
    "8": [{"answer": {"0": [[3, ""], [0, "X-Test: yes"]]}}],
    "102": [{"answer": {"0": true, "1": "listed"}}]}})";

// The library's ClientPool is used directly, with no workers or factory, so each query() returns
// only once its response is filled in.
TEST(QueriesTest, NineKindsOverOneConnection)
{
    FakeVelocitorServer server(SCENARIO);
    // A fake server that could not start skips the test with its reason.
    if (!server.started())
        GTEST_SKIP() << server.failure();
    tamrix::velocitor::ClientPoolConfig config;
    // A single server entry on the loopback address at the fake server's port.
    config.servers[0].push_back(net::HostPort("127.0.0.1", server.port()));
    tamrix::velocitor::ClientPool pool(net::DefaultSocketFactory::instance(),
                                       base::Singleton<net::DefaultResolver>::instance(), config);
    const net::IpAddress client("10.1.2.3");
    const net::EmailAddress sender("s@a.example");
    const net::EmailAddress recipient("r@b.example");

    LocalDomainRequestPacket localDomain;
    localDomain.domain = net::DomainName("example.org");
    LocalDomainResponsePacket local;
    pool.query(localDomain, local);
    EXPECT_TRUE(local.local);

    RecipientRequestPacket recipientRequest;
    recipientRequest.recipient = recipient;
    RecipientResponsePacket valid;
    pool.query(recipientRequest, valid);
    EXPECT_TRUE(valid.valid);

    BlacklistRequestPacket blacklist;
    blacklist.client = client;
    blacklist.sender = sender;
    blacklist.recipient = recipient;
    BlacklistResponsePacket listing;
    pool.query(blacklist, listing);
    EXPECT_EQ(listing.listing, 2);

    BatvPolicyRequestPacket batv;
    batv.client = client;
    batv.sender = sender;
    batv.recipient = recipient;
    BatvPolicyResponsePacket policy;
    pool.query(batv, policy);
    EXPECT_EQ(policy.policy, 1);

    TlsPolicyRequestPacket tls;
    tls.client = client;
    tls.sender = sender;
    tls.recipient = recipient;
    TlsPolicyResponsePacket mode;
    pool.query(tls, mode);
    EXPECT_EQ(mode.mode, 2);
    EXPECT_EQ(mode.certificateName, "ca");
    EXPECT_EQ(mode.commonName, "mx.example");

    CertificateRequestPacket certificate;
    certificate.name = "default";
    CertificateResponsePacket certificates;
    pool.query(certificate, certificates);
    EXPECT_EQ(certificates.certificates, (std::vector<std::string>{"first", "second"}));

    FeatureRequestPacket feature;
    feature.recipient = recipient;
    FeatureResponsePacket features;
    pool.query(feature, features);
    EXPECT_EQ(features.features, (std::vector<std::int32_t>{0, 1, 6}));

    MailActionRequestPacket mailAction;
    mailAction.client = client;
    mailAction.sender = sender;
    mailAction.recipient = recipient;
    // Major 3 and minor 7 go out as field "3", {"0": 3, "1": 7}, and afterFreezing as field "4".
    mailAction.mailType = MailType{3, 7};
    mailAction.afterFreezing = 1;
    MailActionResponsePacket actions;
    pool.query(mailAction, actions);
    ASSERT_EQ(actions.actions.size(), 2u);
    EXPECT_EQ(actions.actions[0].type, 3);
    EXPECT_EQ(actions.actions[1].type, 0);
    EXPECT_EQ(actions.actions[1].parameter, "X-Test: yes");

    IpBlockRequestPacket block;
    block.address = client;
    IpBlockResponsePacket blocked;
    pool.query(block, blocked);
    EXPECT_TRUE(blocked.blocked);
    EXPECT_EQ(blocked.reason, "listed");

    // Client, sender and recipient are fields "0" to "2" in every kind that carries the envelope:
    // 3, 4, 5 and 8.
    const std::string envelope = R"("0": "10.1.2.3", "1": "s@a.example", "2": "r@b.example")";
    // The lines show the order of the requests and their sequence numbers, 2, 4, and so on up to
    // 18, rising by two per question over the one connection.
    EXPECT_EQ(server.lines("REQUEST "),
              (std::vector<std::string>{
                  R"(REQUEST 1 kind=1 seq=2 record={"0": "example.org"})",
                  R"(REQUEST 1 kind=2 seq=4 record={"0": "r@b.example"})",
                  "REQUEST 1 kind=3 seq=6 record={" + envelope + "}",
                  "REQUEST 1 kind=4 seq=8 record={" + envelope + "}",
                  "REQUEST 1 kind=5 seq=10 record={" + envelope + "}",
                  R"(REQUEST 1 kind=6 seq=12 record={"0": "default"})",
                  R"(REQUEST 1 kind=7 seq=14 record={"0": "r@b.example"})",
                  "REQUEST 1 kind=8 seq=16 record={" + envelope + R"(, "3": {"0": 3, "1": 7}, "4": 1})",
                  R"(REQUEST 1 kind=102 seq=18 record={"0": "10.1.2.3"})",
              }));
    // Each kind was asked exactly once, with no retries.
    for (std::uint32_t kind : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 102u})
        EXPECT_EQ(server.requests(kind), 1u) << kind;
    // One setup exchange means all nine questions shared a single connection.
    EXPECT_EQ(server.setups(), 1u);
}

} // namespace
} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
