/*
 * Checks the small grammar rules used inside policy settings: feature categories with their on/off
 * flag, mail actions with header-value checking, scores, BATV policy, times of day and time
 * windows. Most tests hand the table helper a list of input and expected-print pairs, a lambda
 * that prints the target, and a lambda that builds a parser writing into that target. Expected
 * prints follow the same marks as the block tests: '!' for a failure, '?' for a list of expected
 * words, '|' before the input left unread. A few direct checks then show what a failed parse
 * leaves in its target.
 */
#include "config/parser/BatvPolicy.h"
#include "config/parser/Feature.h"
#include "config/parser/FeatureCategory.h"
#include "config/parser/Mailaction.h"
#include "config/parser/Score.h"
#include "config/parser/TimeHourMinute.h"
#include "config/parser/TimeScope.h"
#include "libconfig/tests/ShimTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
namespace parser = tamrix::sorvane::config::parser;
namespace policy = tamrix::sorvane::policy;

using namespace shim_table;

TEST(PolicyGrammar, FeatureWords)
{
    policy::Feature feature = policy::FEATURE_NOC;
    bool enabled = true;
    const auto showCategory = [&] { return policy::toString(feature); };
    const std::string words = "?'spam', 'virus', 'outbreak', 'hvs' or 'freezing' expected";
    // Category words match in any case. Only whole words count: "spamtrap" is refused rather than
    // read as "spam" with "trap" left over. "noc" is not accepted even though FEATURE_NOC is the
    // starting value. "hvs" yields FEATURE_HI, and in "hvs x" the " x" stays unread.
    table<parser::feature_category>({{"spam", "FEATURE_SPAM"},
                                      {"VIRUS", "FEATURE_VIRUS"},
                                      {"OutBreak", "FEATURE_OUTBREAK"},
                                      {"freezing", "FEATURE_FREEZING"},
                                      {"hvs x", "FEATURE_HI| x"},
                                      {"noc", words},
                                      {"spamtrap", words},
                                      {"", words}},
                                     showCategory,
                                     [&] { return parser::feature_category(feature); });

    const auto show = [&] { return policy::toString(feature) + (enabled ? " on" : " off"); };
    // A feature is a category and a flag separated by any whitespace; "on", "1" and "No" in any
    // case are accepted, while a missing or unknown flag fails the whole rule.
    table<parser::feature>({{"virus on", "FEATURE_VIRUS on"},
                            {"SPAM\tNo", "FEATURE_SPAM off"},
                            {"hvs 1", "FEATURE_HI on"},
                            {"spam", "!feature"},
                            {"spam maybe", "!feature"},
                            {"noc on", "!feature"}},
                           show, [&] { return parser::feature(feature, enabled); });

    // A failure leaves the category and resets the flag.
    feature = policy::FEATURE_OUTBREAK;
    enabled = true;
    EXPECT_EQ("!feature", run("spam what", parser::feature(feature, enabled), show));
    EXPECT_EQ(policy::FEATURE_OUTBREAK, feature);
    EXPECT_FALSE(enabled);
}

TEST(PolicyGrammar, MailActions)
{
    policy::MailAction action = policy::Reject();
    const auto show = [&] { return policy::toString(action); };
    const auto make = [&] { return parser::mailaction(action); };
    const std::string server = "!hostname, IP address or pool name expected";
    // Action names match in any case. "quarantine" is the same as userelay "Quarantine". A quoted
    // userelay or copymail target is a pool name with port 0. An unquoted host gets port 25 when
    // the port is missing or 0. Header values and subjects decode escapes such as \r\n\t before
    // the value is checked. deliverto takes a bare or quoted address and leaves any trailing text
    // unread.
    table<parser::mailaction>(
        {{"deliver", policy::toString(policy::MailAction(policy::Deliver()))},
         {"DELETE", policy::toString(policy::MailAction(policy::Delete()))},
         {"Reject", policy::toString(policy::MailAction(policy::Reject()))},
         {"freeze", "FREEZE UNKNOWN []"},
         {"quarantine", "SET-SERVER Quarantine"},
         {"userelay \"Quarantine\"", "SET-SERVER Quarantine"},
         {"deliverto john@example.com x",
          policy::toString(policy::MailAction(policy::Forward(net::EmailAddress("john", "example.com")))) + "| x"},
         {"deliverto \"john@example.com\"",
          policy::toString(policy::MailAction(policy::Forward(net::EmailAddress("john", "example.com"))))},
         {"deliverto john.example.com", "!eMail address"},
         {"deliverto", "!whitespace expected"},
         {"addheader X-Spam \"yes\"", "ADD-HEADER X-Spam: yes"},
         {"AddHeader X-Folded \"a\\r\\n\\tb\"",
          policy::toString(policy::MailAction(policy::AddHeader("X-Folded", "a\r\n\tb")))},
         {"addheader X-Spam2 \"yes\"", "!whitespace expected"},
         {"addheader X-Spam \"a\\nb\"", "!invalid header value"},
         {"addheader X-Spam \"a\\r\\nb\"", "!invalid header value"},
         {"addheader X-Spam \"a\\rb\"", "!invalid header value"},
         {"addheader X-Spam \"a\\n\"", "!invalid header value"},
         {"removeheader X-Spam", policy::toString(policy::MailAction(policy::RemoveHeader("X-Spam")))},
         {"removeheader 1", "!Sequence expected"},
         {"rewritesubject \"[SPAM] \"",
          policy::toString(policy::MailAction(policy::RewriteSubject("[SPAM] ")))},
         {"rewritesubject \"a\\nb\"", "!invalid header value"},
         {"rewritesubject \"a\\n b\"", policy::toString(policy::MailAction(policy::RewriteSubject("a\n b")))},
         {"handleas spam", policy::toString(policy::MailAction(
                               policy::SubstituteType(base::MailType::fromString("spam"))))},
         {"handleas nonsense", "!mail type expected"},
         {"userelay \"pool\"", policy::toString(policy::MailAction(policy::SetServer(net::HostPort("pool", 0))))},
         {"userelay relay.example", "SET-SERVER relay.example: 25"},
         {"userelay relay.example:0", "SET-SERVER relay.example: 25"},
         {"userelay relay.example:2525", "SET-SERVER relay.example: 2525"},
         {"UseRelay 192.0.2.1:26", "SET-SERVER 192.0.2.1: 26"},
         {"copymail relay.example:2525", "COPY-MAIL relay.example: 2525"},
         {"copymail \"pool\"", policy::toString(policy::MailAction(policy::CopyMail(net::HostPort("pool", 0))))},
         {"userelay \"\"", server},
         {"copymail ", server},
         {"copyto a@b.example", "!invalid mail action"},
         {"bounce", "!invalid mail action"}},
        show, make);

    // A failure leaves the target as it was.
    action = policy::Delete();
    EXPECT_EQ("!invalid header value", run("rewritesubject \"a\\nb\"", make(), show));
    EXPECT_EQ(policy::toString(policy::MailAction(policy::Delete())), show());
}

TEST(PolicyGrammar, HeaderValueCheck)
{
    // Empty is valid. Each line break, whether CRLF, LF or CR, must be followed by a space or tab.
    // A break at the end, a blank line (two CRLFs in a row) and an embedded NUL are all rejected.
    EXPECT_TRUE(parser::mailaction::isValidHeaderValue(""));
    EXPECT_TRUE(parser::mailaction::isValidHeaderValue("a\r\n b\n\tc\r d"));
    EXPECT_FALSE(parser::mailaction::isValidHeaderValue(std::string("a\0b", 3)));
    EXPECT_FALSE(parser::mailaction::isValidHeaderValue("a\r\n"));
    EXPECT_FALSE(parser::mailaction::isValidHeaderValue("a\r\n\r\n b"));
    EXPECT_FALSE(parser::mailaction::isValidHeaderValue("a\rb"));
}

TEST(PolicyGrammar, ScoreAndBatvPolicy)
{
    unsigned int value = 7;
    // A score must be a number above zero: "0" gets the Score error and a non-number gets "Number
    // expected".
    table<parser::score>({{"1", "1"},
                          {"250 x", "250| x"},
                          {"0", "!Score: value larger than 0 (zero)"},
                          {"x", "!Number expected"}},
                         [&] { return std::to_string(value); }, [&] { return parser::score(value); });

    policy::BatvPolicy batv = policy::BATV_OPTIONAL;
    // The policy prints as its numeric value: optional is 0 and enforced is 1, with words matched
    // in any case.
    table<parser::batv_policy>({{"optional", "0"},
                                {"ENFORCED", "1"},
                                {"Optional x", "0| x"},
                                {"strict", "?'optional' or 'enforced' expected"}},
                               [&] { return std::to_string(batv); }, [&] { return parser::batv_policy(batv); });
}

TEST(PolicyGrammar, TimeHourMinute)
{
    base::TimeOfDay time(1, 2);
    // Hours run 0 to 23 and minutes 0 to 59, and leading zeros are allowed ("07:05" prints 7:5).
    // "300" fails earlier with an overflow error rather than the range error, and a missing hour
    // or colon gives a parse error of its own.
    table<parser::time_hour_minute>({{"0:0", "0:0"},
                                     {"07:05", "7:5"},
                                     {"23:59 x", "23:59| x"},
                                     {"24:00", "!time_hour_minute"},
                                     {"12:60", "!time_hour_minute"},
                                     {"300:00", "!numeric overflow"},
                                     {"12", "!: expected"},
                                     {":30", "!Sequence expected"}},
                                    [&] { return std::to_string(time.hour()) + ":" + std::to_string(time.minute()); },
                                    [&] { return parser::time_hour_minute(time); });
}

TEST(PolicyGrammar, TimeScope)
{
    base::TimeOfDay start(1, 1);
    base::TimeOfDay end(2, 2);
    const auto show = [&] {
        return std::to_string(start.hour()) + ":" + std::to_string(start.minute()) + "-" +
               std::to_string(end.hour()) + ":" + std::to_string(end.minute());
    };
    // Two times separated by a space or tab. The end may be earlier than the start, as in 22:00 to
    // 06:00.
    table<parser::time_scope>({{"8:00 17:30", "8:0-17:30"},
                               {"22:00\t06:00", "22:0-6:0"},
                               {"8:00", "!whitespace expected"},
                               {"8:00 25:00", "!time_hour_minute"}},
                              show, [&] { return parser::time_scope(start, end); });
    // A failure keeps the window as it was.
    EXPECT_EQ("22:0-6:0", show());
}
