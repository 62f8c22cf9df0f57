/*
 * Tests the parsers for single policy values: e-mail addresses, wildcard addresses and pairs of
 * them, encryption modes, HELO names, freezing time limits and BATV domains. Each test binds a
 * parser to local targets and gives a show lambda that renders those targets as one string. The
 * test also gives a lambda that builds the parser, and table runs every row through it. A passing
 * row expects the rendered targets, then "|" and the input left unread, if any. A failing row
 * expects a message that starts with "?" or "!". After the table, run checks what a failure leaves
 * in the targets.
 */
#include "common/Encryption.h"
#include "config/parser/BatvDomain.h"
#include "config/parser/EmailAddress.h"
#include "config/parser/EmailAddressWildcard.h"
#include "config/parser/EmailAddressWildcardScope.h"
#include "config/parser/EncryptionMode.h"
#include "config/parser/HeloPassthrough.h"
#include "config/parser/MaxFreezingTime.h"
#include "libconfig/tests/ShimTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace shim_table;
namespace parser = tamrix::sorvane::config::parser;
namespace policy = tamrix::sorvane::policy;
namespace common = tamrix::sorvane::common;

TEST(PolicyValues, EmailAddress)
{
    // The target starts non-empty, so the "postmaster" rows can show "postmaster@" only because
    // the parser wrote an empty domain.
    net::EmailAddress address("old", "old.example");
    const auto show = [&] { return address.localpart() + "@" + address.domain(); };
    // With "@ab.com" the local part and domain come to 256 characters and the row passes; with
    // "@abc.com" below they come to 257 and the parse fails.
    const std::string local250(250, 'a');
    table<parser::emailaddress>({{"john@example.com", "john@example.com"},
                                 {"John.Doe@Example.COM x", "John.Doe@example.com| x"},
                                 {"\"john doe\"@example.com", "john doe@example.com"},
                                 {"john@[192.0.2.1]", "john@[192.0.2.1]"},
                                 {"john@localhost", "john@localhost"},
                                 {"postmaster", "postmaster@"},
                                 {"PostMaster x", "PostMaster@| x"},
                                 {"postmaster@example.com", "postmaster@example.com"},
                                 {local250 + "@ab.com", local250 + "@ab.com"},
                                 {"john", "?@ expected"},
                                 {"john@", "?RFC 2821 Ldh-str expected"},
                                 {"john@[300.0.0.1]", "?RFC 2821 Domain expected"},
                                 {"@example.com", "?RFC 2821 Atom expected"},
                                 {"", "?RFC 2821 Atom expected"}},
                                show, [&] { return parser::emailaddress(address); });

    // Local part and domain share one limit; a failure keeps the target.
    address = net::EmailAddress("kept", "example.com");
    // Only the first character is compared: the row fixes the failure kind, not the wording of the
    // message.
    EXPECT_EQ("!", run(local250 + "@abc.com", parser::emailaddress(address), show).substr(0, 1));
    EXPECT_EQ("kept@example.com", show());
}

TEST(PolicyValues, EncryptionMode)
{
    common::Encryption encryption;
    // Mode prints as its number; the rows show optional, enforced and verified as 1, 2 and 3.
    const auto show = [&] { return std::to_string(encryption.mode) + " [" + encryption.parameter + "]"; };
    // Every case starts from a target with a parameter of its own.
    const auto make = [&] {
        // The reset matters because rows without a quoted string expect the parameter "old" to
        // survive.
        encryption = common::Encryption(common::ENCRYPTION_NONE, "old");
        return parser::encryption_mode(encryption);
    };
    const std::string words = "?'optional', 'enforced' or 'verified' expected";
    // The keywords match in any case. Only "verified" reads a quoted parameter, and an empty
    // quoted string sets the parameter to empty. After "enforced", a quoted string stays unread.
    // An unterminated quote fails while the string is being read. "none" is refused, and so is any
    // word other than the three.
    table<parser::encryption_mode>({{"optional", "1 [old]"},
                                    {"ENFORCED", "2 [old]"},
                                    {"Verified", "3 [old]"},
                                    {"verified \"trusted-ca\"", "3 [trusted-ca]"},
                                    {"VERIFIED\t\"\"", "3 []"},
                                    {"verified x", "3 [old]| x"},
                                    {"verified ", "3 [old]| "},
                                    {"enforced \"ignored\"", "2 [old]| \"ignored\""},
                                    {"verified \"open", "!Premature EOF"},
                                    {"none", words},
                                    {"tls", words},
                                    {"", "!Sequence expected"}},
                                   show, make);

    // A failure leaves the target as it was.
    encryption = common::Encryption(common::ENCRYPTION_ENFORCED, "kept");
    // "strict" gets the same "?" message as "none" and "tls" in the table.
    EXPECT_EQ(words, run("strict", parser::encryption_mode(encryption), show));
    EXPECT_EQ(common::Encryption(common::ENCRYPTION_ENFORCED, "kept"), encryption);
}

TEST(PolicyValues, HeloPassthrough)
{
    std::string name = "old";
    bool passthrough = true;
    const auto show = [&] { return "[" + name + "]" + (passthrough ? " passthrough" : ""); };
    // The HELO value must be a domain name or one of the two keywords; anything else gets this
    // message.
    const std::string neither = "!domain name, 'localhost' or 'PASSTHROUGH'";
    // A domain name keeps its case, but "localhost" in any case is stored lower-cased.
    // "passthrough" in any case sets the flag and leaves the name empty. A single word such as
    // "relay" and an IP literal are both refused. Empty input fails before any keyword is read.
    table<parser::helo_passthrough>({{"mail.example.com", "[mail.example.com]"},
                                     {"Mail.Example.COM x", "[Mail.Example.COM]| x"},
                                     {"passthrough", "[] passthrough"},
                                     {"PassThrough", "[] passthrough"},
                                     {"localhost", "[localhost]"},
                                     {"LOCALHOST", "[localhost]"},
                                     {"relay", neither},
                                     {"192.0.2.1", neither},
                                     {"", "!keyword expected"}},
                                    show, [&] { return parser::helo_passthrough(name, passthrough); });

    // The name and the flag are cleared before anything is read.
    name = "old";
    passthrough = true;
    EXPECT_EQ(neither, run("relay", parser::helo_passthrough(name, passthrough), show));
    // Unlike the address and encryption parsers, a failed HELO parse leaves an empty name and a
    // cleared flag, not the old values.
    EXPECT_EQ("[]", show());
}

TEST(PolicyValues, EmailAddressWildcard)
{
    std::string localpart = "old";
    std::string domain = "old.example";
    const auto show = [&] { return "(" + localpart + ")@(" + domain + ")"; };
    // Every refused wildcard input gets this one message, whatever the reason.
    const std::string none = "!eMail address expected";
    // A "*" on either side of "@" renders as an empty part. In "*@*.example.com" the parse stops
    // after "*@*", leaving ".example.com" unread. A local part with a space passes unquoted when
    // "@*" follows. A quoted local part is shown without quotes, and a bare "postmaster" gives an
    // empty domain. An "@*" with nothing before it fails, and so does a bare "john".
    table<parser::emailaddress_wildcard>({{"*@*", "()@()"},
                                          {"*@*.example.com", "()@()|.example.com"},
                                          {"*@example.com", "()@(example.com)"},
                                          {"*@Example.COM x", "()@(Example.COM)| x"},
                                          {"john@*", "(john)@()"},
                                          {"john doe@* x", "(john doe)@()| x"},
                                          {"john@example.com", "(john)@(example.com)"},
                                          {"\"j d\"@example.com", "(j d)@(example.com)"},
                                          {"postmaster", "(postmaster)@()"},
                                          // Not a domain after "*@": read as a mailbox.
                                          {"*@localhost", "(*)@(localhost)"},
                                          // A local part never reaches over a line end.
                                          {"john\n@*", none},
                                          {"john\r@*", none},
                                          {"@*", none},
                                          {"john", none},
                                          {"", none}},
                                         show, [&] { return parser::emailaddress_wildcard(localpart, domain); });

    // Both parts are cleared before anything is read.
    localpart = "old";
    domain = "old.example";
    // "@" alone fails, yet both parts read empty afterwards because they were cleared first.
    EXPECT_EQ(none, run("@", parser::emailaddress_wildcard(localpart, domain), show));
    EXPECT_EQ("()@()", show());

    // A local part of the "@*" form is bounded like an address.
    EXPECT_EQ("!", run(std::string(300, 'a') + "@*", parser::emailaddress_wildcard(localpart, domain), show)
                       .substr(0, 1));
}

TEST(PolicyValues, EmailAddressWildcardScope)
{
    // Four distinct starting values make it visible that every row writes all four parts.
    std::string l1 = "a", d1 = "b", l2 = "c", d2 = "d";
    const auto show = [&] { return "(" + l1 + ")@(" + d1 + ") (" + l2 + ")@(" + d2 + ")"; };
    // A scope is two wildcard addresses separated by a space or tab; the first fills l1/d1 and the
    // second l2/d2. One address alone fails for want of whitespace. Whitespace with nothing after
    // it fails for want of the second address.
    table<parser::emailaddress_wildcard_scope>(
        {{"*@* john@example.com", "()@() (john)@(example.com)"},
         {"john@*\t*@example.com x", "(john)@() ()@(example.com)| x"},
         {"john@example.com jane@*", "(john)@(example.com) (jane)@()"},
         {"john@example.com", "!whitespace expected"},
         {"john@example.com ", "!eMail address expected"},
         {"x", "!eMail address expected"}},
        show, [&] { return parser::emailaddress_wildcard_scope(l1, d1, l2, d2); });
}

TEST(PolicyValues, MaxFreezingTime)
{
    // The limits start at 1 and 2, so rows showing a night limit of 0 prove that a missing second
    // number resets it.
    base::Timeout day(1);
    base::Timeout night(2);
    const auto show = [&] {
        return std::to_string(static_cast<long long>(day.seconds())) + "/" +
               std::to_string(static_cast<long long>(night.seconds()));
    };
    // 4294967295 is the largest value accepted, and 4294967296 overflows in either position. A
    // minus sign is not a number. A non-number after the first value stays unread and leaves the
    // night limit at 0.
    table<parser::max_freezing_time>({{"600", "600/0"},
                                      {"600 3600", "600/3600"},
                                      {"600\t3600 x", "600/3600| x"},
                                      {"600 x", "600/0| x"},
                                      {"0 0", "0/0"},
                                      {"4294967295", "4294967295/0"},
                                      {"4294967296", "!Number overflow"},
                                      {"600 4294967296", "!Number overflow"},
                                      {"-5", "!Number expected"},
                                      {"", "!Number expected"}},
                                     show, [&] { return parser::max_freezing_time(day, night); });

    // A failure keeps both limits.
    day = base::Timeout(1);
    night = base::Timeout(2);
    // The first number, 600, was read before the second overflowed, yet neither limit changes: the
    // targets are written only after both numbers parse.
    EXPECT_EQ("!Number overflow", run("600 4294967296", parser::max_freezing_time(day, night), show));
    EXPECT_EQ("1/2", show());
}

TEST(PolicyValues, BatvDomain)
{
    net::DomainName domain("old.example");
    // The targets start as matching both, BATV optional and a domain of their own, so every row
    // shows what the parser wrote.
    base::BitFlags<net::DomainScopeFlags, 32> flags = net::MATCH_BOTH;
    policy::BatvPolicy batv = policy::BATV_OPTIONAL;
    const auto show = [&] {
        return domain.toString() + (flags.isSet(net::MATCH_EXACT) ? " exact" : "") +
               (flags.isSet(net::MATCH_SUBDOMAINS) ? " sub" : "") + " " + std::to_string(batv);
    };
    const auto make = [&] { return parser::batv_domain(domain, flags, batv); };
    // A plain domain matches exactly, "*example.com" matches the domain and its subdomains, and
    // "*.example.com" matches subdomains only. The domain is lower-cased. The word "optional", in
    // any case, gives 0, while "enforced" or no word gives 1. A one-label name such as "localhost"
    // fails for want of a dot.
    table<parser::batv_domain>({{"example.com", "example.com exact 1"},
                                {"*example.com", "example.com exact sub 1"},
                                {"*.example.com optional", "example.com sub 0"},
                                {"Example.COM\tOPTIONAL", "example.com exact 0"},
                                {"example.com enforced", "example.com exact 1"},
                                {"example.com optional x", "example.com exact 0| x"},
                                // Not a policy word: left for the caller's end of line.
                                {"example.com strict", "example.com exact 1| strict"},
                                {"localhost", "!. expected"}},
                               show, make);

    // The targets are cleared before anything is read.
    domain = net::DomainName("old.example");
    flags = net::MATCH_BOTH;
    batv = policy::BATV_OPTIONAL;
    EXPECT_EQ("!. expected", run("localhost optional", make(), show));
    // After the failure the domain is empty and neither match flag is set. The policy reads 1, the
    // value used when no word follows, not the 0 set before the call.
    EXPECT_EQ(" exact 1", show());
}
