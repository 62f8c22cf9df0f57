/*
 * Checks the BATV policy store against a table of cases. Each case fills a fresh store through its
 * lambda. Each question then names a client and a recipient and expects enforced or optional, and
 * it must get that answer for three different senders. A last test looks up a recipient whose
 * domain has an empty label, once in an empty store and once after a rule has been added.
 */
#include "config/policy/BatvPolicyConfig.h"

#include "libdebug/tests/MessageOf.h"

#include "Values.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace config {
namespace policy {
namespace {

using namespace test;
using sorvane::policy::BATV_ENFORCED;
using sorvane::policy::BATV_OPTIONAL;
using sorvane::policy::BatvPolicy;

// A recipient with a prvs-style tag; the cases below expect it to be enforced even where its
// domain is optional or it is excluded.
const char* const TAGGED = "prvs=0123456789=user@example.com";

struct Question {
    std::string client;
    std::string recipient;
    BatvPolicy expected;
};

struct Case {
    const char* name;
    std::function<void(BatvPolicyConfig&)> entries;
    std::vector<Question> questions;
};

// A domain-less recipient is built from its parts: only Postmaster passes
// as address text without "@".
net::EmailAddress recipientOf(const std::string& text)
{
    return text.find('@') == std::string::npos ? net::EmailAddress(text, "") : address(text);
}

TEST(BatvPolicyConfigTest, Policies)
{
    const Case cases[] = {
        {"empty store enforces everywhere",
         [](BatvPolicyConfig&) {},
         {{"192.0.2.1", "u@example.com", BATV_ENFORCED}, {"::1", "postmaster", BATV_ENFORCED}}},
        {"an enforced domain enables only itself",
         [](BatvPolicyConfig& s) { s.addDomain(domain("example.com"), BATV_ENFORCED); },
         {{"192.0.2.1", "u@example.com", BATV_ENFORCED},
          {"192.0.2.1", "u@mx.example.com", BATV_ENFORCED},
          {"192.0.2.1", "u@example.org", BATV_OPTIONAL},
          {"192.0.2.1", "prvs=0123456789=user@example.org", BATV_OPTIONAL}}},
        {"an optional domain, its tagged recipients enforced",
         [](BatvPolicyConfig& s) {
             s.addDomain(domain("example.com"), BATV_OPTIONAL);
             // Neither exclusion relaxes a tagged recipient: both TAGGED questions still expect
             // enforced, while an untagged recipient of the domain stays optional.
             s.excludeClient(network("192.0.2.0", 24));
             s.excludeRecipient(address(TAGGED));
         },
         {{"198.51.100.1", "u@example.com", BATV_OPTIONAL},
          {"198.51.100.1", TAGGED, BATV_ENFORCED},
          {"192.0.2.1", TAGGED, BATV_ENFORCED},
          {"198.51.100.1", "PRVS=0123456789=user@example.com", BATV_ENFORCED},
          {"198.51.100.1", "prvs=012345678=user@example.com", BATV_OPTIONAL}}},
        {"a tag text must be longer than sixteen characters",
         [](BatvPolicyConfig& s) { s.addDomain(net::ANY_DOMAIN, BATV_OPTIONAL); },
         {{"198.51.100.1", "prvs=0123456789=", BATV_OPTIONAL}, {"198.51.100.1", "prvs=0123456789=x", BATV_ENFORCED}}},
        {"the most specific pattern decides",
         [](BatvPolicyConfig& s) {
             // mx.example.com is enforced only as an exact name; a.mx.example.com falls back to
             // the example.com pattern and is optional.
             s.addDomain(domain("example.com"), BATV_OPTIONAL, net::MATCH_BOTH);
             s.addDomain(domain("mx.example.com"), BATV_ENFORCED, EXACT);
         },
         {{"198.51.100.1", "u@mx.example.com", BATV_ENFORCED},
          {"198.51.100.1", "u@a.example.com", BATV_OPTIONAL},
          {"198.51.100.1", "u@a.mx.example.com", BATV_OPTIONAL}}},
        {"excluded clients and recipients",
         [](BatvPolicyConfig& s) {
             s.addDomain(domain("example.com"), BATV_ENFORCED);
             s.excludeClient(network("192.0.2.0", 24));
             // The expectations show the recipient's local part compared case-sensitively and its
             // domain case-insensitively.
             s.excludeRecipient(address("Bounces@example.com"));
         },
         {{"192.0.2.200", "u@example.com", BATV_OPTIONAL},
          {"192.0.3.1", "u@example.com", BATV_ENFORCED},
          {"2001:db8::1", "u@example.com", BATV_ENFORCED},
          {"192.0.3.1", "Bounces@example.com", BATV_OPTIONAL},
          {"192.0.3.1", "Bounces@EXAMPLE.com", BATV_OPTIONAL},
          {"192.0.3.1", "bounces@example.com", BATV_ENFORCED}}},
        {"storing a pattern again replaces its policy",
         [](BatvPolicyConfig& s) {
             s.addDomain(domain("example.com"), BATV_OPTIONAL);
             // The default flags cover sub-domains too, so re-storing only the exact pattern
             // leaves mx.example.com under the earlier optional policy.
             s.addDomain(domain("example.com"), BATV_ENFORCED, EXACT);
         },
         {{"198.51.100.1", "u@example.com", BATV_ENFORCED}, {"198.51.100.1", "u@mx.example.com", BATV_OPTIONAL}}},
    };
    for (const Case& c : cases) {
        BatvPolicyConfig store;
        c.entries(store);
        for (const Question& q : c.questions) {
            // The null sender, a mailer-daemon sender and an ordinary sender must all get the same
            // answer, so the policy never depends on the sender.
            for (const char* sender : {"", "mailer-daemon@example.net", "u@example.com"})
                EXPECT_EQ(q.expected, store.getBatvPolicy(ip(q.client), address(sender), recipientOf(q.recipient)))
                    << c.name << ": client " << q.client << ", recipient " << q.recipient << ", sender <" << sender
                    << ">";
        }
    }
}

TEST(BatvPolicyConfigTest, DomainsWithAnEmptyLabelFail)
{
    BatvPolicyConfig store;
    const net::EmailAddress bad = address("u@a..example.com");
    // An empty domain label fails the lookup with no rules stored and again after a rule exists.
    EXPECT_EQ("empty subdomain", debug::test::messageOf([&] { store.getBatvPolicy(ip("192.0.2.1"), address(""), bad); }));
    store.addDomain(domain("example.com"), BATV_ENFORCED);
    EXPECT_THROW(store.getBatvPolicy(ip("192.0.2.1"), address(""), bad), debug::InvalidArgumentException);
}

} // namespace
} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
