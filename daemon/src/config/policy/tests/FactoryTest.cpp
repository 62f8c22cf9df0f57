/*
 * Checks the configuration's policy factory. One rule in each store shows that each query answers
 * from its own store. Every query's answer to one question is folded into a single text and
 * compared to an expected string. The tests also cover an empty record, a copied record, the query
 * source name and the IP block query, and run many threads at once against one factory.
 */
#include "config/policy/Factory.h"

#include "Values.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {
namespace {

using namespace test;
using namespace sorvane::policy;
using base::MailType;
using namespace base::mailtypes;

const MailType SPAM(MAJOR_SPAM, MINOR_NORMAL);

std::string texts(const std::vector<MailAction>& actions)
{
    std::string text;
    for (const MailAction& action : actions)
        text += (text.empty() ? "" : ", ") + toString(action);
    return text;
}

// One rule per store, so that each query shows that it reads its own store.
Config filledConfig()
{
    Config config;
    config.batvPolicy.addDomain(domain("example.com"), BATV_ENFORCED);
    config.blacklist.addClient(network("192.0.2.0", 24));
    config.features.setDefaultFeatures(FEATURE_SPAM | FEATURE_VIRUS);
    config.localDomains.addLocalDomain(domain("example.com"));
    config.mailActions.addMailtype(Deliver(), SPAM);
    // Both actions are stored for SPAM; the reject alternative below is what STAGE_AFTER_FREEZING
    // shows in place of REJECT.
    config.mailActions.addMailtype(Reject(), SPAM);
    config.mailActions.addRejectAlternative(Freeze(sdkbase::types::FREEZING_REASON_UNKNOWN, ""));
    config.recipients.addRecipient(domain("example.com"));
    config.tlsPolicy.addDefault(TlsPolicyParameters(TLS_POLICY_ENCRYPTED, ""));
    return config;
}

// Every answer of the nine queries for one question, as one text.
std::string answers(sorvane::policy::Factory& factory, const std::string& client, const std::string& recipient)
{
    const net::IpAddress from = ip(client);
    const net::EmailAddress sender = address("a@b.example");
    const net::EmailAddress to = address(recipient);
    // The reason and the detail are given presets, so the text shows whether a query overwrote
    // them.
    BlacklistReason reason = BLACKLIST_MAILFROM;
    std::string detail = "untouched";
    std::string text;
    text += factory.createBatvPolicyQuery()->getBatvPolicy(from, sender, to) == BATV_ENFORCED ? "batv " : "no-batv ";
    text += factory.createBlacklistQuery()->isBlacklisted(from, sender, to, reason) ? "listed " : "not-listed ";
    // The expected texts show 1 (the preset) when not listed and 0 when listed by network.
    text += std::to_string(reason) + " ";
    text += toString(factory.createFeatureQuery()->getFeatures(to)) + " ";
    text += factory.createLocalDomainQuery()->isLocalDomain(net::DomainName(to.domain())) ? "local " : "remote ";
    const auto mailActions = factory.createMailActionQuery();
    text += "[" + texts(mailActions->getMailActions(from, sender, to, SPAM, MailActionQuery::STAGE_INITIAL)) + "] ";
    text += "[" + texts(mailActions->getMailActions(from, sender, to, SPAM, MailActionQuery::STAGE_AFTER_FREEZING)) +
            "] ";
    text += factory.createRecipientQuery()->isValidRecipient(to) ? "valid " : "invalid ";
    const TlsPolicyParameters tls = factory.createTlsPolicyQuery()->getTlsPolicy(from, sender, to);
    text += std::to_string(tls.requirement) + ":" + tls.certificates + " ";
    // The certificate query is asked with the name the TLS policy returned.
    text += factory.createCertificateQuery()->getCertificates(tls.certificates).empty() ? "no-store " : "store ";
    text += factory.createIpBlockQuery()->isBlocked(from, detail) ? "blocked " : "not-blocked ";
    text += detail;
    return text;
}

TEST(ConfigPolicyFactoryTest, EveryQueryAnswersFromItsStore)
{
    const Config config = filledConfig();
    Factory factory(config);
    EXPECT_EQ("batv not-listed 1 Features(FEATURE_SPAM | FEATURE_VIRUS) local [DELIVER, REJECT] "
              "[DELIVER, FREEZE UNKNOWN []] valid 1:example.com store not-blocked untouched",
              answers(factory, "198.51.100.1", "u@example.com"));
    EXPECT_EQ("no-batv listed 0 Features(FEATURE_SPAM | FEATURE_VIRUS) remote [DELIVER, REJECT] "
              "[DELIVER, FREEZE UNKNOWN []] invalid 1:example.org store not-blocked untouched",
              answers(factory, "192.0.2.1", "u@EXAMPLE.org"));

    // A generation's copy of the record answers alike.
    const Config copy = config;
    Factory copyFactory(copy);
    EXPECT_EQ(answers(factory, "192.0.2.1", "u@example.com"), answers(copyFactory, "192.0.2.1", "u@example.com"));
    // Both factories get the same certificate store object, so copying the record shares the
    // loaded stores.
    EXPECT_EQ(factory.createCertificateQuery()->getCertificates("example.com").get(),
              copyFactory.createCertificateQuery()->getCertificates("example.com").get());
}

TEST(ConfigPolicyFactoryTest, EmptyRecord)
{
    const Config config;
    Factory factory(config);
    // No local domain is configured, so none is local.
    EXPECT_EQ("batv not-listed 1 Features() remote [] [] valid 0: store not-blocked untouched",
              answers(factory, "192.0.2.1", "u@example.com"));
}

TEST(ConfigPolicyFactoryTest, SourceAndIpBlock)
{
    const Config config;
    Factory factory(config);
    const std::vector<base::SharedPtr<sorvane::policy::Query>> queries = {
        factory.createBatvPolicyQuery(), factory.createBlacklistQuery(),   factory.createFeatureQuery(),
        factory.createLocalDomainQuery(), factory.createMailActionQuery(), factory.createRecipientQuery(),
        factory.createTlsPolicyQuery(),   factory.createCertificateQuery(), factory.createIpBlockQuery(),
    };
    // Every query reports "configuration" as its source.
    for (const auto& query : queries)
        EXPECT_EQ("configuration", query->source());

    const auto block = factory.createIpBlockQuery();
    for (const char* client : {"0.0.0.0", "192.0.2.1", "::", "2001:db8::1"}) {
        std::string empty;
        // The IP block query blocks no client and leaves the detail empty.
        EXPECT_FALSE(block->isBlocked(ip(client), empty)) << client;
        EXPECT_EQ("", empty);
    }
    // Each create call returns a new query object.
    EXPECT_NE(factory.createIpBlockQuery().get(), block.get());
}

TEST(ConfigPolicyFactoryTest, ManyThreadsAtOnce)
{
    const Config config = filledConfig();
    Factory factory(config);
    const char* const questions[][2] = {
        {"198.51.100.1", "u@example.com"}, {"192.0.2.1", "u@example.org"}, {"::1", "postmaster"},
        {"0.0.0.0", "u@mx.example.com"},
    };
    std::vector<std::string> expected;
    // The expected answers are taken on one thread before any other thread starts.
    for (const auto& q : questions)
        expected.push_back(answers(factory, q[0], q[1]));

    std::atomic<int> mismatches(0);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < 300; ++round) {
                // Index (t + round) % 4 makes each thread cycle through every question, each
                // starting at a different one.
                const std::size_t i = static_cast<std::size_t>(t + round) % expected.size();
                // A mismatch is counted in an atomic rather than asserted, since gtest assertions
                // inside worker threads would race.
                if (answers(factory, questions[i][0], questions[i][1]) != expected[i])
                    ++mismatches;
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(0, mismatches.load());
}

} // namespace
} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
