/*
 * Tests whether LocalDomainConfig calls a domain local and whether RecipientConfig accepts a
 * recipient. Both use one case template: the store calls, then text questions paired with the
 * expected yes or no. Patterns are domains under EXACT, SUBDOMAINS or the default flags, or
 * ANY_DOMAIN. An empty store has opposite answers in the two classes: no domain is local, but
 * every recipient is valid. An empty flag set adds no entry in either store.
 */
#include "config/policy/LocalDomainConfig.h"
#include "config/policy/RecipientConfig.h"

#include "Values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {
namespace {

using namespace test;

// Templated on the store type so both tests share one layout. The question text is a domain for
// LocalDomainConfig and an address for RecipientConfig.
template <class Store>
struct Case {
    const char* name;
    std::function<void(Store&)> entries;
    std::vector<std::pair<std::string, bool>> questions;
};

TEST(LocalDomainConfigTest, Patterns)
{
    // The label cases show a pattern matches whole labels: example.com covers MX.example.com but
    // not badexample.com or its parent com. ANY_DOMAIN with SUBDOMAINS covers every named domain,
    // but not the empty root name itself.
    const Case<LocalDomainConfig> cases[] = {
        // Without local domains no domain is local: the access list lets
        // local recipients through without relay permission.
        {"empty store", [](LocalDomainConfig&) {}, {{"example.com", false}, {"", false}}},
        {"the domain itself",
         [](LocalDomainConfig& s) { s.addLocalDomain(domain("example.com"), EXACT); },
         {{"example.com", true}, {"mx.example.com", false}, {"example.org", false}}},
        {"sub-domains only",
         [](LocalDomainConfig& s) { s.addLocalDomain(domain("example.com"), SUBDOMAINS); },
         {{"mx.example.com", true}, {"a.b.example.com", true}, {"example.com", false}}},
        {"both, labels compared whole, case folded",
         [](LocalDomainConfig& s) { s.addLocalDomain(domain("Example.COM")); },
         {{"example.com", true}, {"MX.example.com", true}, {"badexample.com", false}, {"com", false}}},
        {"the root's sub-domains",
         [](LocalDomainConfig& s) { s.addLocalDomain(net::ANY_DOMAIN, SUBDOMAINS); },
         {{"example.com", true}, {"com", true}, {"", false}}},
        {"an empty flag set stores nothing",
         [](LocalDomainConfig& s) { s.addLocalDomain(domain("example.com"), base::BitFlags<net::DomainScopeFlags>()); },
         {{"example.com", false}}},
    };
    // A fresh store for each case keeps the entries separate.
    for (const auto& c : cases) {
        LocalDomainConfig store;
        c.entries(store);
        for (const auto& q : c.questions)
            EXPECT_EQ(q.second, store.isLocalDomain(domain(q.first))) << c.name << ": " << q.first;
    }
}

TEST(RecipientConfigTest, Patterns)
{
    // Once the store holds any real entry, only recipients that an entry covers pass. Until then
    // every recipient, even a malformed one, passes.
    const Case<RecipientConfig> cases[] = {
        {"empty store accepts everybody",
         [](RecipientConfig&) {},
         {{"u@example.com", true}, {"postmaster", true}, {"u@bad..example", true}}},
        {"an empty flag set stores nothing",
         [](RecipientConfig& s) { s.addRecipient(domain("example.com"), base::BitFlags<net::DomainScopeFlags>()); },
         {{"u@example.org", true}}},
        {"one exact address",
         [](RecipientConfig& s) { s.addRecipient(address("John.Doe@Example.com")); },
         {{"john.doe@example.com", true},
          {"JOHN.DOE@EXAMPLE.COM", true},
          {"jane@example.com", false},
          {"postmaster", false}}},
        {"a domain under both flags",
         [](RecipientConfig& s) { s.addRecipient(domain("example.com")); },
         {{"u@example.com", true}, {"u@a.b.example.com", true}, {"u@example.org", false}, {"postmaster", false}}},
        {"addresses without a usable domain meet only the root's exact entry",
         [](RecipientConfig& s) {
             s.addRecipient(net::ANY_DOMAIN, EXACT);
             s.addRecipient(address("Postmaster"));
         },
         {{"postmaster", true}, {"u@bad..example.com", true}, {"u@example.com", false}}},
        {"the root's sub-domains do not take domain-less addresses",
         [](RecipientConfig& s) { s.addRecipient(net::ANY_DOMAIN, SUBDOMAINS); },
         {{"u@example.com", true}, {"u@bad..example.com", false}, {"abuse", false}}},
    };
    // Each case starts from an empty store, which accepts everybody until an entry is added.
    for (const auto& c : cases) {
        RecipientConfig store;
        c.entries(store);
        for (const auto& q : c.questions) {
            // A bare local part other than Postmaster is no valid address
            // text; build it from its parts.
            const net::EmailAddress recipient =
                q.first.find('@') == std::string::npos ? net::EmailAddress(q.first, "") : address(q.first);
            // The failure message names the case and the question text.
            EXPECT_EQ(q.second, store.isValidRecipient(recipient)) << c.name << ": " << q.first;
        }
    }
}

} // namespace
} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
