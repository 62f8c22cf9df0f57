/*
 * Checks the blacklist store through a table of cases of client networks and sender patterns, each
 * stored under an optional recipient pattern. Every question is asked twice, once with each reason
 * preset. A listed answer must report its own reason whatever the preset was, and an unlisted
 * answer must leave the preset untouched.
 */
#include "config/policy/BlacklistConfig.h"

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
using namespace sorvane::policy;

struct Question {
    std::string client;
    std::string sender;
    std::string recipient;
    // "IP", "MAILFROM", or "-" for not listed.
    std::string expected;
};

struct Case {
    const char* name;
    std::function<void(BlacklistConfig&)> entries;
    std::vector<Question> questions;
};

// The answer, and for false whether the preset reason stayed.
std::string ask(const BlacklistConfig& store, const Question& q, BlacklistReason preset)
{
    // The preset is compared afterwards, so a false answer that still writes the reason shows up
    // as "reason changed" rather than "-".
    BlacklistReason reason = preset;
    const net::EmailAddress recipient =
        q.recipient.find('@') == std::string::npos ? net::EmailAddress(q.recipient, "") : address(q.recipient);
    if (!store.isBlacklisted(ip(q.client), address(q.sender), recipient, reason))
        return reason == preset ? "-" : "reason changed";
    return reason == BLACKLIST_IP ? "IP" : "MAILFROM";
}

TEST(BlacklistConfigTest, Entries)
{
    const Case cases[] = {
        {"empty store",
         [](BlacklistConfig&) {},
         {{"192.0.2.1", "a@b.example", "u@example.com", "-"}, {"::1", "", "postmaster", "-"}}},
        {"a network for every recipient",
         [](BlacklistConfig& s) { s.addClient(network("192.0.2.0", 24)); },
         {{"192.0.2.1", "", "u@example.com", "IP"},
          {"192.0.2.1", "a@b.example", "postmaster", "IP"},
          {"192.0.3.1", "a@b.example", "u@example.com", "-"},
          {"2001:db8::c000:201", "", "u@example.com", "-"}}},
        {"a network under a domain's sub-domains only",
         [](BlacklistConfig& s) { s.addClient(network("10.0.0.0", 8), domain("example.com"), SUBDOMAINS); },
         {{"10.1.1.1", "", "u@mx.example.com", "IP"}, {"10.1.1.1", "", "u@example.com", "-"}}},
        {"a listed client is reported before a listed sender",
         [](BlacklistConfig& s) {
             s.addSender(address("spam@b.example"), address("u@example.com"));
             // Stored after the sender rule, yet the client rule still wins: the first question
             // answers IP.
             s.addClient(network("192.0.2.0", 24));
         },
         {{"192.0.2.1", "spam@b.example", "u@example.com", "IP"},
          {"198.51.100.1", "SPAM@B.EXAMPLE", "U@example.com", "MAILFROM"},
          {"198.51.100.1", "spam@b.example", "v@example.com", "-"}}},
        {"sender domain patterns",
         [](BlacklistConfig& s) {
             // SUBDOMAINS lists x.sub.example but not sub.example itself.
             s.addSender(domain("sub.example"), SUBDOMAINS);
             s.addSender(domain("both.example"), net::MATCH_BOTH, domain("example.com"), net::MATCH_BOTH);
         },
         {{"192.0.2.1", "a@x.sub.example", "u@example.org", "MAILFROM"},
          {"192.0.2.1", "a@sub.example", "u@example.org", "-"},
          {"192.0.2.1", "a@both.example", "u@mx.example.com", "MAILFROM"},
          {"192.0.2.1", "a@x.both.example", "u@example.com", "MAILFROM"},
          {"192.0.2.1", "a@both.example", "u@example.org", "-"},
          {"192.0.2.1", "", "u@example.org", "-"}}},
        {"the null sender meets only client rules",
         [](BlacklistConfig& s) {
             s.addSender(domain("example.net"));
             s.addSender(address("x@example.net"));
             // The null sender matches neither sender rule, so only the client rule can list it,
             // and only from inside 2001:db8::/32.
             s.addClient(network("2001:db8::", 32), address("u@example.com"));
         },
         {{"2001:db8::5", "", "u@example.com", "IP"},
          {"192.0.2.1", "", "u@example.com", "-"},
          {"192.0.2.1", "x@example.net", "u@example.com", "MAILFROM"}}},
        {"marking twice changes nothing",
         [](BlacklistConfig& s) {
             s.addClient(network("192.0.2.0", 24), domain("example.com"), EXACT);
             // Adding the same rule twice lists example.com just once and still leaves
             // mx.example.com unlisted, since the rule is EXACT.
             s.addClient(network("192.0.2.0", 24), domain("example.com"), EXACT);
         },
         {{"192.0.2.1", "", "u@example.com", "IP"}, {"192.0.2.1", "", "u@mx.example.com", "-"}}},
    };
    for (const Case& c : cases) {
        BlacklistConfig store;
        c.entries(store);
        for (const Question& q : c.questions) {
            EXPECT_EQ(q.expected, ask(store, q, BLACKLIST_IP)) << c.name << ": " << q.client << " <" << q.sender
                                                               << "> " << q.recipient;
            // The second pass uses the other preset, so a wrongly kept preset cannot pass both
            // passes.
            EXPECT_EQ(q.expected, ask(store, q, BLACKLIST_MAILFROM)) << c.name;
        }
    }
}

} // namespace
} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
