/*
 * Tests TlsPolicyConfig::getTlsPolicy, which picks one parameter record for a client address,
 * sender and recipient. The expectations show the order of search: client rules first, then sender
 * rules, then the default, with the recipient pattern ranked before the prefix length. Each stored
 * record's common name names its rule. The expected answers carry the recipient's domain as their
 * third value instead of the stored one, with "" for a recipient that has no domain.
 */
#include "config/policy/TlsPolicyConfig.h"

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

// The common name marks which rule answered.
TlsPolicyParameters encrypted(const std::string& rule)
{
    // The third value is stored but never expected back, since answers carry the recipient's
    // domain in its place.
    return TlsPolicyParameters(TLS_POLICY_ENCRYPTED, rule, "stored-store-name");
}

struct Question {
    std::string client;
    std::string sender;
    std::string recipient;
    TlsPolicyParameters expected;
};

struct Case {
    const char* name;
    std::function<void(TlsPolicyConfig&)> entries;
    std::vector<Question> questions;
};

// Flattens a record to text, so a mismatch shows all three fields.
std::string text(const TlsPolicyParameters& p)
{
    return std::to_string(p.requirement) + " [" + p.commonName + "] [" + p.certificates + "]";
}

TEST(TlsPolicyConfigTest, Rules)
{
    // A default record, expected when no rule and no default answers.
    const TlsPolicyParameters none;
    const auto answer = [](const std::string& rule, const std::string& domain) {
        return TlsPolicyParameters(TLS_POLICY_ENCRYPTED, rule, domain);
    };
    const Case cases[] = {
        {"empty store",
         [](TlsPolicyConfig&) {},
         {{"192.0.2.1", "a@b.example", "u@example.com", none}, {"::1", "", "postmaster", none}}},
        {"every client rule before every sender rule",
         [](TlsPolicyConfig& s) {
             // Client rules come first whatever the sender is. The sender rule's address match is
             // case-folded on both sides. A different recipient gets no record.
             s.addClient(encrypted("client"), network("192.0.2.0", 24));
             s.addSender(encrypted("sender"), address("a@b.example"), address("u@example.com"));
         },
         {{"192.0.2.9", "a@b.example", "u@example.com", answer("client", "example.com")},
          {"198.51.100.1", "A@B.example", "U@example.com", answer("sender", "example.com")},
          {"198.51.100.1", "a@b.example", "v@example.com", none}}},
        {"the recipient pattern before the prefix length",
         [](TlsPolicyConfig& s) {
             s.addClient(encrypted("/8 address"), network("10.0.0.0", 8), address("u@example.com"));
             s.addClient(encrypted("/32 domain"), network("10.1.2.3", 32), domain("example.com"), net::MATCH_BOTH);
             s.addClient(encrypted("/8 org"), network("10.0.0.0", 8), domain("example.org"));
             s.addClient(encrypted("/16 org"), network("10.1.0.0", 16), domain("example.org"));
         },
         {{"10.1.2.3", "", "u@example.com", answer("/8 address", "example.com")},
          {"10.1.2.3", "", "v@example.com", answer("/32 domain", "example.com")},
          {"10.1.2.3", "", "v@example.org", answer("/16 org", "example.org")},
          {"10.2.0.1", "", "v@example.org", answer("/8 org", "example.org")},
          {"2001:db8::1", "", "v@example.org", none}}},
        {"sender patterns within the first recipient pattern that matches",
         [](TlsPolicyConfig& s) {
             s.addSender(encrypted("root sender"), net::ANY_DOMAIN, SUBDOMAINS, domain("example.com"), EXACT);
             s.addSender(encrypted("sender subs"), domain("b.example"), SUBDOMAINS, domain("example.com"), EXACT);
             s.addSender(encrypted("sender domain"), domain("b.example"), address("u@example.com"));
         },
         {{"192.0.2.1", "x@b.example", "u@example.com", answer("sender domain", "example.com")},
          {"192.0.2.1", "x@mx.b.example", "u@example.com", answer("sender domain", "example.com")},
          {"192.0.2.1", "x@mx.b.example", "v@example.com", answer("sender subs", "example.com")},
          {"192.0.2.1", "x@b.example", "v@example.com", answer("root sender", "example.com")},
          {"192.0.2.1", "", "v@example.com", none},
          {"192.0.2.1", "x@b.example", "v@mx.example.com", none}}},
        {"the default, reached last",
         [](TlsPolicyConfig& s) {
             // The default answers only where no client rule matches. Even then its third value
             // becomes the recipient's domain, as the postmaster row shows with "".
             s.addDefault(encrypted("default"));
             s.addClient(TlsPolicyParameters(TLS_POLICY_VERIFIED, "mx.partner.example"), network("203.0.113.0", 24),
                         domain("example.com"), EXACT);
         },
         {{"198.51.100.1", "a@b.example", "U@Example.COM", answer("default", "example.com")},
          {"198.51.100.1", "", "u@example.com", answer("default", "example.com")},
          {"198.51.100.1", "", "postmaster", answer("default", "")},
          {"203.0.113.5", "a@b.example", "u@example.com",
           TlsPolicyParameters(TLS_POLICY_VERIFIED, "mx.partner.example", "example.com")}}},
        {"storing under a key again keeps the second record",
         [](TlsPolicyConfig& s) {
             // The second record under the same network and scope replaces the first. In
             // MailActionConfig, actions under one key pile up instead.
             s.addClient(encrypted("first"), network("10.0.0.0", 8));
             s.addClient(encrypted("second"), network("10.0.0.0", 8));
         },
         {{"10.0.0.1", "", "u@example.com", answer("second", "example.com")}}},
    };
    for (const Case& c : cases) {
        TlsPolicyConfig store;
        c.entries(store);
        for (const Question& q : c.questions) {
            // A recipient without an '@' is built from its parts, because bare local parts are not
            // valid address text.
            const net::EmailAddress recipient =
                q.recipient.find('@') == std::string::npos ? net::EmailAddress(q.recipient, "") : address(q.recipient);
            EXPECT_EQ(text(q.expected), text(store.getTlsPolicy(ip(q.client), address(q.sender), recipient)))
                << c.name << ": client " << q.client << ", sender <" << q.sender << ">, recipient " << q.recipient;
        }
    }
}

} // namespace
} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
