// The nine service-backed policy queries from the factory, through the
// workers and the client pool, against the fake velocitor server: how each
// answer becomes the policy answer, which answers fail the question, and
// that a repeated question costs no second request.
#include "libbase/tests/TempDir.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libdebug/Exception.h"
#include "libssl/Certificate.h"
#include "libssl/TlsError.h"
#include "velocitor/Factory.h"
#include "velocitor/ThreadPool.h"
#include "velocitor/tests/FakeServerSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace velocitor {
namespace {

using tamrix::velocitor::test::FakeVelocitorServer;

// Each test gets a fresh fake server, a client pool on it, two workers over that pool and a
// factory on the workers, so the scenarios, the request counts and the cache start empty every
// time.
class VelocitorPolicyQueries : public testing::Test {
protected:
    void SetUp() override
    {
        // A server that could not start skips the test with its reason instead of failing it, and
        // leaves the workers null.
        if (!server.started())
            GTEST_SKIP() << server.failure();
        // The order matters: the workers need the pool, and the factory's queries need running
        // workers to carry their questions.
        pool.reset(new ClientPool(test::fakeServerSettings(server)));
        workers.reset(new ThreadPool(*pool, 2));
        workers->start();
        factory.reset(new Factory(*workers));
    }

    void TearDown() override
    {
        // SetUp may have skipped before the workers existed, so only built workers are stopped;
        // shutdown() comes before wait() so that there is something to wait for.
        if (workers.get() != nullptr) {
            workers->shutdown();
            workers->wait();
        }
    }

    // The answer's text, or the failure's message after "! ".
    static std::string outcome(const std::function<std::string()>& call)
    {
        // Only debug::Exception becomes text; any other exception escapes and fails the test, as
        // the TLS and future failures below are checked with EXPECT_THROW instead.
        try {
            return call();
        } catch (const debug::Exception& e) {
            return "! " + e.message();
        }
    }

    // The server takes one command per line.
    void scenario(std::string json)
    {
        // The scenarios are written over several source lines for reading; dropping the newlines
        // sends each as the single line the server takes.
        json.erase(std::remove(json.begin(), json.end(), '\n'), json.end());
        server.setScenario(json);
    }

    // Each answer of the list for a question of its own (no cache hit).
    std::string next() { return std::to_string(++m_counter); }
    net::EmailAddress recipient() { return net::EmailAddress("r" + next() + "@example.org"); }

    FakeVelocitorServer server;
    base::UniquePtr<ClientPool> pool;
    base::UniquePtr<ThreadPool> workers;
    base::UniquePtr<Factory> factory;
    const net::IpAddress client{"192.0.2.1"};
    const net::EmailAddress sender{"s@example.org"};

private:
    // Shared by every recipient() of one test and reset with the fixture, so the numbering
    // restarts in each test.
    int m_counter = 0;
};

TEST_F(VelocitorPolicyQueries, BlacklistCodes)
{
    // Four blacklist answers (kind 3), taken one per question in this order.
    scenario(R"({"kinds": {"3": [{"answer": {"0": 0}}, {"answer": {"0": 1}}, {"answer": {"0": 2}},
                                           {"answer": {"0": 3}}]}})");
    base::SharedPtr<policy::BlacklistQuery> query = factory->createBlacklistQuery();
    const auto listed = [&] {
        // The reason starts at 7 so that an answer which sets no reason shows as "false 7".
        policy::BlacklistReason reason = static_cast<policy::BlacklistReason>(7);
        const bool blacklisted = query->isBlacklisted(client, sender, recipient(), reason);
        return std::string(blacklisted ? "true " : "false ") + std::to_string(reason);
    };
    EXPECT_EQ("false 7", outcome(listed));
    // A listing code n gives reason n - 1: code 1 gives reason 0, code 2 gives reason 1, while
    // code 0 means not listed.
    EXPECT_EQ("true 0", outcome(listed));
    EXPECT_EQ("true 1", outcome(listed));
    // Code 3 names no reason, so the question fails instead of answering.
    EXPECT_EQ("! invalid blacklist reason", outcome(listed));
}

TEST_F(VelocitorPolicyQueries, FeaturesWithinTheMask)
{
    // Six feature answers (kind 7); the last one is taken by the masked factory below, since it
    // shares the workers and so the scenario.
    scenario(R"({"kinds": {"7": [{"answer": {"0": [0, 2, 2, 6]}}, {"answer": {"0": []}},
                                           {"answer": {"0": [31]}}, {"answer": {"0": [32]}},
                                           {"answer": {"0": [-1]}}, {"answer": {"0": [0, 1, 2, 9]}}]}})");
    base::SharedPtr<policy::FeatureQuery> query = factory->createFeatureQuery();
    const auto features = [&](policy::FeatureQuery& q) {
        std::string text;
        const policy::Features set = q.getFeatures(recipient());
        // Bits 0 to 31 are every feature a 32-bit set can hold, so nothing set goes unseen.
        for (int bit = 0; bit < 32; ++bit) {
            if (set.isSet(static_cast<policy::Feature>(bit)))
                text += (text.empty() ? "" : ",") + std::to_string(bit);
        }
        return text;
    };
    // The repeated 2 in [0, 2, 2, 6] is set once.
    EXPECT_EQ("0,2,6", outcome([&] { return features(*query); }));
    EXPECT_EQ("", outcome([&] { return features(*query); }));
    // 31 is the highest feature accepted; 32 and -1 both fail the whole answer, not just the one
    // feature.
    EXPECT_EQ("31", outcome([&] { return features(*query); }));
    EXPECT_EQ("! invalid feature", outcome([&] { return features(*query); }));
    EXPECT_EQ("! invalid feature", outcome([&] { return features(*query); }));
    // A generation that acts on some features only hears of those.
    Factory masked(*workers, policy::FEATURE_SPAM | policy::FEATURE_OUTBREAK);
    base::SharedPtr<policy::FeatureQuery> limited = masked.createFeatureQuery();
    // The sixth answer [0, 1, 2, 9] comes back as "0,2": features outside the factory's mask are
    // dropped, not reported as invalid.
    EXPECT_EQ("0,2", outcome([&] { return features(*limited); }));
}

TEST_F(VelocitorPolicyQueries, MailActions)
{
    // Two mail action answers (kind 8); the suspect question below never takes one.
    scenario(R"({"kinds": {"8": [{"answer": {"0": [[3, ""], [0, "X-Flag :  yes "]]}},
                                           {"answer": {"0": [[3, ""], [11, ""]]}}]}})");
    base::SharedPtr<policy::MailActionQuery> query = factory->createMailActionQuery();
    const auto actions = [&](const base::MailType& type, policy::MailActionQuery::ProcessingStage stage) {
        std::string text;
        for (const policy::MailAction& action : query->getMailActions(client, sender, recipient(), type, stage))
            text += (text.empty() ? "" : " | ") + policy::toString(action);
        return text;
    };
    const base::MailType virus(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_VIRUS);
    // Action type 3 reads as DELIVER and 0 as ADD-HEADER; the header "X-Flag :  yes " loses the
    // space before the colon and the extra space after it, but keeps the trailing one.
    EXPECT_EQ("DELIVER | ADD-HEADER X-Flag: yes ",
              outcome([&] { return actions(virus, policy::MailActionQuery::STAGE_AFTER_FREEZING); }));
    // Action type 11 is unknown, so the whole list fails even though its first action is valid.
    EXPECT_EQ("! invalid mail action type",
              outcome([&] { return actions(virus, policy::MailActionQuery::STAGE_INITIAL); }));
    // A suspect mail is never sent.
    EXPECT_EQ("! invalid major mail type", outcome([&] {
                  return actions(base::MailType(base::mailtypes::MAJOR_SUSPECT, base::mailtypes::MINOR_URL),
                                 policy::MailActionQuery::STAGE_INITIAL);
              }));
    // Two requests only, which shows the suspect question failed before anything was sent.
    const std::vector<std::string> requests = server.lines("REQUEST ");
    ASSERT_EQ(2u, requests.size());
    // The virus type goes out as major 3, minor 7, and the stage after freezing adds field "4"
    // with 1.
    EXPECT_NE(std::string::npos, requests[0].find(R"("3": {"0": 3, "1": 7}, "4": 1)")) << requests[0];
    // At the initial stage the record ends right after the mail type, without field "4".
    EXPECT_NE(std::string::npos, requests[1].find(R"("3": {"0": 3, "1": 7}})")) << requests[1];
}

TEST_F(VelocitorPolicyQueries, TlsPolicyBatvAndIpBlock)
{
    // One list per kind: TLS policy (5), BATV (4), IP block (102), local domain (1) and recipient
    // (2).
    scenario(R"({"kinds": {
        "5": [{"answer": {"0": 2, "1": "clients", "2": "mx.example.org"}}, {"answer": {"0": 0}},
              {"answer": {"0": 3}}],
        "4": [{"answer": {"0": 1}}],
        "102": [{"answer": {"0": false, "1": "listed\r\nX-Injected: 1\u0000"}}, {"answer": {"0": true}}],
        "1": [{"answer": {"0": true}}],
        "2": [{"answer": {"0": false}}]}})");
    base::SharedPtr<policy::TlsPolicyQuery> tls = factory->createTlsPolicyQuery();
    const auto tlsPolicy = [&] {
        const policy::TlsPolicyParameters p = tls->getTlsPolicy(client, sender, recipient());
        return std::to_string(p.requirement) + " " + p.certificates + " " + p.commonName;
    };
    EXPECT_EQ("2 clients mx.example.org", outcome(tlsPolicy));
    // Requirement 0 comes with no certificate set and no common name, so both print empty.
    EXPECT_EQ("0  ", outcome(tlsPolicy));
    // Requirement 3 is outside the known policies and fails the question.
    EXPECT_EQ("! invalid TLS policy", outcome(tlsPolicy));

    // BATV answer 1 reads as BATV_ENFORCED.
    EXPECT_EQ(policy::BATV_ENFORCED, factory->createBatvPolicyQuery()->getBatvPolicy(client, sender, recipient()));
    EXPECT_TRUE(factory->createLocalDomainQuery()->isLocalDomain(net::DomainName("example.org")));
    EXPECT_FALSE(factory->createRecipientQuery()->isValidRecipient(recipient()));

    base::SharedPtr<policy::IpBlockQuery> block = factory->createIpBlockQuery();
    std::string detail = "before";
    // The answer is not blocked, yet its reason still replaces the old detail.
    EXPECT_FALSE(block->isBlocked(net::IpAddress("192.0.2.10"), detail));
    // The reason can split no log or reply line.
    EXPECT_EQ("listed  X-Injected: 1 ", detail);
    EXPECT_TRUE(block->isBlocked(net::IpAddress("192.0.2.11"), detail));
    // An answer with no reason clears the detail left by the question before.
    EXPECT_EQ("", detail);
}

TEST_F(VelocitorPolicyQueries, CertificatesIntoOneNewStore)
{
    // A temporary directory holds two short-lived self-signed P-256 certificates made by the
    // openssl command, one named "one" and one "two".
    base::test::TempDir dir("velocitor");
    std::vector<std::string> pems;
    for (const std::string name : {"one", "two"}) {
        const tamrix::test::CommandResult made = tamrix::test::runCommand(
            {"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:P-256", "-nodes", "-subj",
             "/CN=" + name, "-days", "2", "-keyout", dir.path(name + ".key"), "-out",
             dir.path(name + ".pem")});
        // A failing openssl stops the test and shows what the command printed.
        ASSERT_EQ(0, made.status) << made.output;
        pems.push_back(dir.read(name + ".pem"));
    }
    std::string json = "[";
    for (const std::string& pem : pems) {
        std::string escaped;
        for (const char c : pem)
            escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
        // Only what follows the "[" gets a leading comma: size() is 1 before the first certificate
        // and more after it.
        json += (json.size() > 1 ? ", \"" : "\"") + escaped + "\"";
    }
    // One certificate answer listing both PEMs, for the question "clients".
    scenario(R"({"kinds": {"6": [{"answer": {"0": )" + json + R"(]}}]}})");
    base::SharedPtr<policy::CertificateQuery> query = factory->createCertificateQuery();
    base::SharedPtr<ssl::CertificateStore> store = query->getCertificates("clients");
    for (const std::string& pem : pems)
        EXPECT_TRUE(store->verify(ssl::Certificate(pem), ssl::TLS_CLIENT, 1));
    // Each call builds its own store, from the cached answer.
    EXPECT_NE(store.get(), query->getCertificates("clients").get());
    EXPECT_EQ(1u, server.requests(6));

    // "broken" is a new name, so it misses the cache and takes this answer, whose text is no
    // certificate; the failure surfaces as ssl::TlsError, not as a policy answer.
    scenario(R"({"kinds": {"6": [{"answer": {"0": ["no certificate"]}}]}})");
    EXPECT_THROW(query->getCertificates("broken"), ssl::TlsError);
}

TEST_F(VelocitorPolicyQueries, RepeatedQuestionsReachTheServerOnce)
{
    base::SharedPtr<policy::RecipientQuery> query = factory->createRecipientQuery();
    const net::EmailAddress same("same@example.org");
    query->isValidRecipient(same);
    query->isValidRecipient(same);
    // A second query object from the same factory shares the cache, so three questions make one
    // request.
    factory->createRecipientQuery()->isValidRecipient(same);
    EXPECT_EQ(1u, server.requests(2));

    // Every kind names the service.
    const std::vector<base::SharedPtr<policy::Query>> all = {
        factory->createLocalDomainQuery(), factory->createRecipientQuery(),   factory->createBlacklistQuery(),
        factory->createBatvPolicyQuery(),  factory->createTlsPolicyQuery(),   factory->createCertificateQuery(),
        factory->createFeatureQuery(),     factory->createMailActionQuery(), factory->createIpBlockQuery()};
    for (const base::SharedPtr<policy::Query>& kind : all)
        EXPECT_EQ("Velocitor", kind->source());

    // A failure is an exception, never an answer.
    scenario(R"({"kinds": {"2": [{"error": "down"}]}})");
    // A fresh recipient misses the cache, so the error answer is what comes back, thrown as
    // thread::FutureFailed.
    EXPECT_THROW(query->isValidRecipient(recipient()), thread::FutureFailed);
}

} // namespace
} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
