/*
 * Tests MailActionConfig's lookup order. Rules go in through addClient (a network), addMailfrom (a
 * sender) and addMailtype (a mail type), each under an optional recipient scope. Reject
 * alternatives are added separately. Every rule's action is an AddHeader marker carrying the
 * rule's name. texts() joins an answer into one string, so an expectation shows both which rules
 * answered and in what order. check() runs each case on a fresh store, through getMailActions or,
 * when asked, getMailActionsAfterFreezing.
 */
#include "config/policy/MailActionConfig.h"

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
using base::MailType;
using namespace base::mailtypes;

// VIRUS shares DANGEROUS's major type, so the tests can set a rule for an exact type against one
// for its major type.
const MailType SPAM(MAJOR_SPAM, MINOR_NORMAL);
const MailType CLEAN(MAJOR_CLEAN, MINOR_NORMAL);
const MailType DANGEROUS(MAJOR_DANGEROUS, MINOR_NORMAL);
const MailType VIRUS(MAJOR_DANGEROUS, MINOR_VIRUS);

// A marker action whose text names the rule that gave it.
MailAction rule(const std::string& name)
{
    return AddHeader("X-Rule", name);
}

// Joins the actions with ", ", giving "" for an empty list. For example, [rule("first"), Reject(),
// rule("third")] gives "first, REJECT, third".
std::string texts(const std::vector<MailAction>& actions)
{
    std::string text;
    for (const MailAction& action : actions) {
        if (!text.empty())
            text += ", ";
        text += action.type() == MAILACTION_ADD_HEADER ? action.get<AddHeader>().value : toString(action);
    }
    return text;
}

struct Question {
    std::string client;
    std::string sender;
    std::string recipient;
    MailType type;
    std::string expected;
    // Picks which getter answers the question.
    bool afterFreezing;
};

struct Case {
    const char* name;
    std::function<void(MailActionConfig&)> entries;
    std::vector<Question> questions;
};

// Builds a fresh store for the case, then compares every answer with its expected text.
void check(const Case& c)
{
    MailActionConfig store;
    c.entries(store);
    for (const Question& q : c.questions) {
        // An empty sender string becomes a default EmailAddress through address(), which these
        // tests use as the null sender.
        const std::vector<MailAction> actions =
            q.afterFreezing
                ? store.getMailActionsAfterFreezing(ip(q.client), address(q.sender), address(q.recipient), q.type)
                : store.getMailActions(ip(q.client), address(q.sender), address(q.recipient), q.type);
        // The message repeats every input, so a failing row can be found in its table.
        EXPECT_EQ(q.expected, texts(actions)) << c.name << ": client " << q.client << ", sender <" << q.sender
                                              << ">, recipient <" << q.recipient << ">, type "
                                              << q.type.toString(base::STYLE_LOWERCASE)
                                              << (q.afterFreezing ? ", after freezing" : "");
    }
}

TEST(MailActionConfigTest, Precedence)
{
    const Case cases[] = {
        {"no rules",
         [](MailActionConfig&) {},
         {{"10.1.2.3", "a@b.example", "u@example.com", SPAM, "", false},
          {"10.1.2.3", "a@b.example", "u@example.com", SPAM, "", true}}},
        {"longest client prefix within one scope",
         [](MailActionConfig& s) {
             s.addClient(rule("/8"), network("10.0.0.0", 8), domain("example.com"));
             s.addClient(rule("/16"), network("10.1.0.0", 16), domain("example.com"));
         },
         {{"10.1.2.3", "", "u@example.com", SPAM, "/16", false},
          {"10.2.0.1", "", "u@example.com", SPAM, "/8", false},
          {"11.0.0.1", "", "u@example.com", SPAM, "", false}}},
        {"client rules before sender rules",
         [](MailActionConfig& s) {
             s.addClient(rule("client"), network("192.0.2.0", 24));
             s.addMailfrom(rule("sender"), address("a@b.example"), address("u@example.com"));
         },
         {{"192.0.2.7", "a@b.example", "u@example.com", SPAM, "client", false},
          {"198.51.100.1", "a@b.example", "u@example.com", SPAM, "sender", false}}},
        {"0.0.0.0 is no client, :: is",
         [](MailActionConfig& s) {
             s.addClient(rule("v4 any"), network("0.0.0.0", 0));
             s.addClient(rule("v6 any"), network("::", 0));
             s.addMailtype(rule("type"), SPAM);
         },
         {{"0.0.0.0", "", "u@example.com", SPAM, "type", false},
          {"::", "", "u@example.com", SPAM, "v6 any", false},
          {"127.0.0.1", "", "u@example.com", SPAM, "v4 any", false}}},
        {"falls through client to sender to mail type",
         [](MailActionConfig& s) {
             s.addClient(rule("client"), network("10.0.0.0", 8), domain("example.com"));
             s.addMailfrom(rule("sender"), domain("b.example"), domain("example.com"));
             s.addMailtype(rule("type"), SPAM, domain("example.com"));
         },
         {{"172.16.0.1", "a@b.example", "u@example.com", SPAM, "sender", false},
          {"172.16.0.1", "a@c.example", "u@example.com", SPAM, "type", false},
          {"172.16.0.1", "a@c.example", "u@example.com", CLEAN, "", false}}},
        {"the null sender skips the sender rules",
         [](MailActionConfig& s) {
             // Even a sender rule covering every domain is passed over when the sender is null.
             s.addMailfrom(rule("root sender"), net::ANY_DOMAIN);
             s.addMailtype(rule("type"), SPAM);
         },
         {{"10.0.0.1", "", "u@example.com", SPAM, "type", false},
          {"10.0.0.1", "x@y.example", "u@example.com", SPAM, "root sender", false}}},
    };
    for (const Case& c : cases)
        check(c);
}

TEST(MailActionConfigTest, RecipientScopes)
{
    const Case cases[] = {
        {"exact address, domain, parent's sub-domains, every recipient",
         [](MailActionConfig& s) {
             // The four scopes answer from most to least specific. Recipients with no usable
             // domain, such as postmaster or ann@bad..example.com, reach only the rule for every
             // recipient.
             s.addMailtype(rule("every"), SPAM);
             s.addMailtype(rule("parent subs"), SPAM, domain("example.com"), SUBDOMAINS);
             s.addMailtype(rule("domain"), SPAM, domain("mx.example.com"), EXACT);
             s.addMailtype(rule("address"), SPAM, address("Joe@MX.example.com"));
         },
         {{"0.0.0.0", "", "joe@mx.example.com", SPAM, "address", false},
          {"0.0.0.0", "", "JOE@mx.EXAMPLE.com", SPAM, "address", false},
          {"0.0.0.0", "", "ann@mx.example.com", SPAM, "domain", false},
          {"0.0.0.0", "", "ann@a.b.example.com", SPAM, "parent subs", false},
          {"0.0.0.0", "", "ann@example.com", SPAM, "every", false},
          {"0.0.0.0", "", "ann@example.org", SPAM, "every", false},
          {"0.0.0.0", "", "postmaster", SPAM, "every", false},
          {"0.0.0.0", "", "ann@bad..example.com", SPAM, "every", false}}},
        {"sub-domains only",
         [](MailActionConfig& s) { s.addMailtype(rule("subs"), SPAM, domain("example.com"), SUBDOMAINS); },
         {{"0.0.0.0", "", "u@a.example.com", SPAM, "subs", false},
          {"0.0.0.0", "", "u@b.a.example.com", SPAM, "subs", false},
          {"0.0.0.0", "", "u@example.com", SPAM, "", false}}},
        {"a recipient scope before a longer prefix",
         [](MailActionConfig& s) {
             s.addClient(rule("/8 address"), network("10.0.0.0", 8), address("u@example.com"));
             s.addClient(rule("/32 domain"), network("10.1.2.3", 32), domain("example.com"));
             s.addClient(rule("/16 address"), network("10.9.0.0", 16), address("v@example.com"));
         },
         {{"10.1.2.3", "", "u@example.com", SPAM, "/8 address", false},
          {"10.1.2.3", "", "v@example.com", SPAM, "/32 domain", false}}},
        {"sender patterns within the first recipient scope that matches",
         [](MailActionConfig& s) {
             s.addMailfrom(rule("root/any sender"), net::ANY_DOMAIN, net::ANY_DOMAIN);
             s.addMailfrom(rule("domain/sender subs"), domain("b.example"), SUBDOMAINS, domain("example.com"));
             s.addMailfrom(rule("domain/sender address"), address("Boss@B.example"), domain("example.com"));
             s.addMailfrom(rule("address/sender domain"), domain("c.example"), EXACT, address("u@example.com"));
         },
         {{"0.0.0.0", "boss@b.example", "u@example.com", SPAM, "domain/sender address", false},
          {"0.0.0.0", "x@c.example", "u@example.com", SPAM, "address/sender domain", false},
          {"0.0.0.0", "x@mx.b.example", "u@example.com", SPAM, "domain/sender subs", false},
          {"0.0.0.0", "x@b.example", "u@example.com", SPAM, "root/any sender", false},
          {"0.0.0.0", "x@c.example", "v@example.com", SPAM, "root/any sender", false}}},
        {"exact mail type before its major type, the scope first",
         [](MailActionConfig& s) {
             // The recipient scope is chosen before the type, so a VIRUS mail to example.com gets
             // the domain's DANGEROUS rule rather than the root's exact VIRUS rule. A DANGEROUS
             // mail to example.net gets nothing, because the root only has a rule for the exact
             // VIRUS type.
             s.addMailtype(rule("root virus"), VIRUS);
             s.addMailtype(rule("domain dangerous"), DANGEROUS, domain("example.com"));
             s.addMailtype(rule("org dangerous"), DANGEROUS, domain("example.org"));
             s.addMailtype(rule("org virus"), VIRUS, domain("example.org"));
         },
         {{"0.0.0.0", "", "u@example.com", VIRUS, "domain dangerous", false},
          {"0.0.0.0", "", "u@example.org", VIRUS, "org virus", false},
          {"0.0.0.0", "", "u@example.org", DANGEROUS, "org dangerous", false},
          {"0.0.0.0", "", "u@example.net", VIRUS, "root virus", false},
          {"0.0.0.0", "", "u@example.net", DANGEROUS, "", false}}},
        {"rules under one key accumulate in call order",
         [](MailActionConfig& s) {
             // The case-folded address makes all three calls share one key, and the actions come
             // back in the order they were added.
             s.addMailtype(rule("first"), SPAM, address("u@example.com"));
             s.addMailtype(Reject(), SPAM, address("U@example.com"));
             s.addMailtype(rule("third"), SPAM, address("u@example.com"));
         },
         {{"0.0.0.0", "", "u@example.com", SPAM, "first, REJECT, third", false}}},
    };
    for (const Case& c : cases)
        check(c);
}

// After freezing, the alternatives of the recipient's scope take the place of the first Reject
// only. Later Rejects, other actions and the plain getter's answer stay the same.
TEST(MailActionConfigTest, RejectAlternativesAfterFreezing)
{
    const Case cases[] = {
        {"the first Reject is replaced in place",
         [](MailActionConfig& s) {
             s.addMailtype(Deliver(), SPAM);
             s.addMailtype(Reject(), SPAM);
             s.addMailtype(Reject(), SPAM);
             // Both alternatives land in one list for example.com, in call order. A recipient in
             // example.org has no alternatives, so its Rejects stay.
             s.addRejectAlternative(Forward(net::EmailAddress("review@example.com")), domain("example.com"));
             s.addRejectAlternative(CopyTo(net::EmailAddress("archive@example.com")), domain("example.com"));
         },
         {{"0.0.0.0", "", "u@example.com", SPAM,
           "DELIVER, FORWARD review@example.com, COPY-TO archive@example.com, REJECT", true},
          {"0.0.0.0", "", "u@example.com", SPAM, "DELIVER, REJECT, REJECT", false},
          {"0.0.0.0", "", "u@example.org", SPAM, "DELIVER, REJECT, REJECT", true}}},
        {"a list without Reject stays",
         [](MailActionConfig& s) {
             // A root alternative exists, but nothing changes because the list holds no Reject.
             s.addMailtype(Deliver(), CLEAN);
             s.addRejectAlternative(Delete());
         },
         {{"0.0.0.0", "", "u@example.com", CLEAN, "DELIVER", true}}},
        {"alternatives of the most specific scope that has any",
         [](MailActionConfig& s) {
             s.addMailtype(Reject(), SPAM, address("u@example.com"));
             s.addRejectAlternative(rule("every"));
             s.addRejectAlternative(rule("domain"), domain("example.com"));
             s.addRejectAlternative(rule("other address"), address("v@example.com"));
         },
         {{"0.0.0.0", "", "u@example.com", SPAM, "domain", true}}},
    };
    for (const Case& c : cases)
        check(c);
}

// Editing the returned vector must leave the stored action unchanged for the next lookup.
TEST(MailActionConfigTest, AnswersAreCopies)
{
    MailActionConfig store;
    store.addMailtype(rule("stored"), SPAM);
    std::vector<MailAction> first = store.getMailActions(ip("0.0.0.0"), address(""), address("u@example.com"), SPAM);
    first[0].get<AddHeader>().value = "changed";
    EXPECT_EQ("stored", texts(store.getMailActions(ip("0.0.0.0"), address(""), address("u@example.com"), SPAM)));
}

} // namespace
} // namespace policy
} // namespace config
} // namespace sorvane
} // namespace tamrix
