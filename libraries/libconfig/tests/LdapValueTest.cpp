/*
 * Tests the LDAP value readers with shim_table's table and run helpers: each input is read by one
 * value shim, and the expected text is what a show function prints afterwards. Text after '|'
 * matches the input the read left unconsumed, and a leading '?' or '!' marks a failed read
 * followed by its message. Variables start with stale values so each result shows which fields a
 * read writes.
 */
#include "libconfig/LdapAttribute.h"
#include "libconfig/LdapBind.h"
#include "libconfig/LdapServer.h"
#include "libconfig/ValueLine.h"
#include "libconfig/tests/ShimTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace shim_table;
namespace cfg = tamrix::config::input_shims;

TEST(LdapValues, Servers)
{
    // priority starts at 9; a server without prio comes back as 0, so the read sets it.
    std::uint32_t priority = 9;
    std::string uri;
    table<cfg::ldap_prio_server>({{"ldap.example.com", "0 ldap://ldap.example.com"},
                                  {"ldap.example.com:636", "0 ldap://ldap.example.com:636"},
                                  {"[2001:db8::1]:389", "0 ldap://[2001:db8::1]:389"},
                                  {"\"ldaps://ldap.example.com:636/\"", "0 ldaps://ldap.example.com:636/"},
                                  {"ldap.example.com:x", "?Quote expected"},
                                  {"ldap prio 2", "2 ldap://ldap"},
                                  {"ldap prio", "0 ldap://ldap| prio"},
                                  {"ldap prio 4294967296", "!Number overflow"}},
                                 [&] { return std::to_string(priority) + " " + uri; },
                                 [&] { return cfg::ldap_prio_server(priority, uri); });
}

TEST(LdapValues, AttributesScopesAndSearch)
{
    std::string name;
    std::int32_t type = 7;
    // ":binary" sets type 1 and ":TEXT" gives 0, with blanks allowed around the colon; an unknown
    // word after the colon leaves the colon part unread with type 0.
    table<cfg::ldap_attribute>({{"mail", "mail 0"},
                                {" userCertificate : binary", "userCertificate 1"},
                                {"cn:TEXT", "cn 0"},
                                {"cn : other", "cn 0| : other"},
                                {"1cn", "?Alpha expected"}},
                               [&] { return name + " " + std::to_string(type); },
                               [&] { return cfg::ldap_attribute(name, type); });

    std::int32_t scope = 9;
    // Scope words match in any case after an optional leading blank; base gives 0, subtree 2,
    // children 3.
    table<cfg::ldap_search_scope>(
        {{"scope base", "0"}, {" Scope SUBTREE", "2"}, {"scope children", "3"}, {"scope all", "?Scope expected"}},
        [&] { return std::to_string(scope); }, [&] { return cfg::ldap_search_scope(scope); });

    std::string base = "old-base", filter = "old-filter";
    const auto search = [&](const std::string& text) {
        // Reads a quoted base and an optional filter keyword with a quoted filter; base and filter
        // keep their values between calls.
        return run(text, cfg::ldap_search_options(base, filter), [&] { return base + " " + filter; });
    };
    EXPECT_EQ("dc=example old-filter", search("\"dc=example\""));
    EXPECT_EQ("dc=x (mail=%s)", search(" \"dc=x\" filter \"(mail=%s)\""));
    // The base is stored before the filter string fails, so the failed read still changes base, as
    // the next check shows.
    EXPECT_EQ("!String not terminated", search("\"dc=y\" FILTER \"(a\n"));
    EXPECT_EQ("dc=y (mail=%s)", base + " " + filter);
}

namespace {

// Prints the mechanism names comma-joined inside brackets, "[]" for none.
std::string join(const ldap::LdapAuthConfig::Mechanisms& list)
{
    std::string text;
    for (const std::string& name : list)
        text += (text.empty() ? "" : ",") + name;
    return "[" + text + "]";
}

} // namespace

TEST(LdapValues, AuthMethods)
{
    ldap::BindMethod method = ldap::BIND_BASIC;
    ldap::LdapAuthConfig::Mechanisms mechanisms;
    // sasl= takes a comma list of names, stopping at a stray comma, a blank or a name starting
    // with a digit; sasl without '=' keeps the old list. Methods print as basic 0, simple 1, sasl
    // 2, and a word that merely starts with simple is refused.
    table<cfg::ldap_auth_method>({{"SASL=GSSAPI,DIGEST-MD5", "2 [GSSAPI,DIGEST-MD5]"},
                                  {"sasl=", "2 []"},
                                  {"sasl=GSSAPI,", "2 [GSSAPI]|,"},
                                  {"sasl=GSSAPI,,PLAIN", "2 [GSSAPI]|,,PLAIN"},
                                  {"sasl=GSSAPI, PLAIN", "2 [GSSAPI]|, PLAIN"},
                                  {"sasl=1x", "2 []|1x"},
                                  {"sasl", "2 [OLD]"},
                                  {"sasl =PLAIN", "2 [OLD]| =PLAIN"},
                                  {"Simple", "1 [OLD]"},
                                  {"basic \"cn=x\"", "0 [OLD]| \"cn=x\""},
                                  {"kerberos", "?ldap authentication methods: 'Simple', 'Basic' or 'Sasl' expected"},
                                  {"simplex", "?ldap authentication methods: 'Simple', 'Basic' or 'Sasl' expected"}},
                                 [&] { return std::to_string(method) + " " + join(mechanisms); },
                                 [&] {
                                     // Stale method and mechanisms before every read, so each
                                     // result shows what the read wrote.
                                     method = static_cast<ldap::BindMethod>(9);
                                     mechanisms = {"OLD"};
                                     return cfg::ldap_auth_method(method, mechanisms);
                                 });
}

TEST(LdapValues, BindOptions)
{
    ldap::LdapAuthConfig auth;
    const auto show = [&] {
        return std::to_string(auth.method) + " " + auth.user + " " + auth.password + " " + join(auth.mechanisms);
    };
    // Case here is shim_table's input/result pair. A quoted user alone keeps the method, a method
    // word may touch the quote, and password needs blanks before it and a quoted value, which may
    // be empty. A word that is no method leaves the whole input unread.
    const Case cases[] = {
        {"simple", "1 old-user old-pw [OLD]"},
        {"\"cn=admin,dc=example\"", "2 cn=admin,dc=example old-pw [OLD]"},
        {"\"cn=a\" password \"s3cret\"", "2 cn=a s3cret [OLD]"},
        {" sasl=PLAIN,EXTERNAL  \"u\"\tPASSWORD \"\"", "2 u  [PLAIN,EXTERNAL]"},
        {"basic\"cn=a\"", "0 cn=a old-pw [OLD]"},
        {"\"cn=a\" password", "2 cn=a old-pw [OLD]| password"},
        {"\"cn=a\"password \"p\"", "2 cn=a old-pw [OLD]|password \"p\""},
        {"\"cn=a\" password p", "?Quote expected"},
        {"\"cn=a\" password \"p\n", "!String not terminated"},
        {"\"cn=a\\q\"", "!Invalid escape sequence"},
        {"kerberos \"cn=a\"", "2 old-user old-pw [OLD]|kerberos \"cn=a\""},
        {"", "2 old-user old-pw [OLD]"},
    };
    for (const Case& c : cases) {
        // Each case starts from the same stale record.
        auth = ldap::LdapAuthConfig();
        auth.user = "old-user";
        auth.password = "old-pw";
        auth.method = ldap::BIND_SASL;
        auth.mechanisms = {"OLD"};
        EXPECT_EQ(c.result, run(c.input, cfg::ldap_bind_options(auth), show)) << c.input;
        if (c.result[0] == '!' || c.result[0] == '?') {
            EXPECT_EQ("old-pw", auth.password) << c.input << ": a failed read keeps the old password";
        }
    }

    // Read as a keyword's value: the whole line or a positioned hard failure.
    const auto line = [&](const std::string& text) {
        auth = ldap::LdapAuthConfig();
        // value_line makes the read own the whole line under the name Bind: leftover text becomes
        // "Bind: newline expected", and the Quote expected that ended a plain read now fails the
        // line.
        return run(text, cfg::value_line(cfg::ldap_bind_options(auth), "Bind"), show);
    };
    EXPECT_EQ("2 cn=x pw [GSSAPI]", line(" sasl=GSSAPI \"cn=x\" password \"pw\"\n"));
    EXPECT_EQ("!Bind: newline expected", line(" sasl=GSSAPI,\n"));
    EXPECT_EQ("!Bind: newline expected", line(" kerberos\n"));
    EXPECT_EQ("!Bind: Quote expected", line(" simple \"cn=x\" password pw\n"));
}
