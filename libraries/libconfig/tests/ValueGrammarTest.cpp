/*
 * Table tests for the single-value shims: host and domain names, address forms, times, booleans,
 * regexes, mail types and value_line. Each row feeds one text to a fresh shim through
 * shim_table::table and compares the shown value with any unread rest after "|". "?" marks a
 * mismatch and "!" a hard failure. Targets are given odd starting values where that shows which of
 * them a shim writes.
 */
#include "libconfig/Boolean.h"
#include "libconfig/Domain.h"
#include "libconfig/DomainWildcard.h"
#include "libconfig/Host.h"
#include "libconfig/HostPort.h"
#include "libconfig/Hostname.h"
#include "libconfig/IpAddressRange.h"
#include "libconfig/IpMask.h"
#include "libconfig/IpPort.h"
#include "libconfig/Mailtype.h"
#include "libconfig/PriorityServer.h"
#include "libconfig/Regex.h"
#include "libconfig/Timeout.h"
#include "libconfig/Timeunit.h"
#include "libconfig/TimeunitMs.h"
#include "libconfig/ValueLine.h"
#include "libconfig/tests/ShimTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
namespace cfg = tamrix::config::input_shims;

using namespace shim_table;

TEST(ValueGrammar, Names)
{
    std::string text;
    const auto show = [&] { return text; };
    // A label must not start or end with "-", and the name must not start or end with a dot or
    // contain an empty label.
    table<cfg::hostname>({{"mail-1.Example.COM", "mail-1.Example.COM"},
                          {"localhost", "localhost"},
                          {"-bad", "?host expected"},
                          {"a.", "?host expected"},
                          {".a", "?host expected"},
                          {"a..b", "?host expected"},
                          {"bad-.x", "?host expected"}},
                         show, [&] { return cfg::hostname(text); });
    // A domain needs at least one dot, so localhost does not match. Its last label must be letters
    // only and longer than one character, and reading stops at the first whitespace.
    table<cfg::domain>({{"example.com", "example.com"},
                        {"a.b.Example.Org x", "a.b.Example.Org| x"},
                        {"localhost", "?. expected"},
                        {"example.c0m", "?tld type expected"},
                        {"example.co1", "?tld type expected"},
                        {"example.c", "?tld type expected"},
                        {"-a.com", "?domain part expected"},
                        {"", "?Sequence expected"}},
                       show, [&] { return cfg::domain(text); });

    net::DomainName name;
    base::BitFlags<net::DomainScopeFlags> flags;
    // E marks an exact match and S a subdomain match, and the number is the label count of the
    // stored name: "*example.co.uk" sets both flags, "*." only S.
    const auto showPattern = [&] {
        return std::string(flags.isSet(net::MATCH_EXACT) ? "E" : "") +
               (flags.isSet(net::MATCH_SUBDOMAINS) ? "S" : "") + ":" + std::to_string(name.size());
    };
    table<cfg::domain_wildcard>({{"Example.com", "E:2"},
                                 {"*.example.com", "S:2"},
                                 {"*example.co.uk", "ES:3"},
                                 {"*", "?Sequence expected"}},
                                showPattern, [&] { return cfg::domain_wildcard(name, flags); });
    // The "*." prefix is not part of the stored name, so two labels are left to compare against
    // example.com.
    run("*.EXAMPLE.com", cfg::domain_wildcard(name, flags));
    EXPECT_TRUE(net::DomainName("example.com") == name);
}

TEST(ValueGrammar, Addresses)
{
    net::SocketAddress address;
    const auto showAddress = [&] { return address.ip().toString() + " " + std::to_string(address.port()); };
    // A missing port reads as 0, an IPv6 address needs brackets to carry a port, and 70000 is
    // refused as a port.
    table<cfg::ip_port>({{"10.0.0.1", "10.0.0.1 0"},
                         {"[::1]:2525", "::1 2525"},
                         {"[10.0.0.2]:25", "10.0.0.2 25"},
                         {"10.0.0.1:70000", "?port number expected"},
                         {"10.0.0.1:", "?port number expected"},
                         {"300.0.0.1", "?IP address expected"},
                         {"[10.0.0.1", "?IP address expected"},
                         {"host", "?IP address expected"}},
                        showAddress, [&] { return cfg::ip_port(address, cfg::BOTH_IP_VERSIONS); });
    // Restricted to IPv4, the same shim refuses ::1 as if it were not an address.
    table<cfg::ip_port>({{"::1", "?IP address expected"}, {"10.0.0.1", "10.0.0.1 0"}}, showAddress,
                        [&] { return cfg::ip_port(address, cfg::IpVersions(net::IPV4)); });

    net::Netmask mask;
    const auto showMask = [&] { return mask.network().toString() + "/" + std::to_string(mask.bits()); };
    table<cfg::ip_mask>({{"192.168.7.1/16", "192.168.0.0/16"},
                         {"10.0.0.0/33", "!invalid netmask"},
                         {"::1", "::1/128"},
                         {"10.1.2.3", "10.1.2.3/32"},
                         {"10.0.0.0/", "?number expected"},
                         {"10.0.0.0/256", "?number expected"},
                         {"2001:db8::/32", "2001:db8::/32"}},
                        showMask, [&] { return cfg::ip_mask(mask, cfg::BOTH_IP_VERSIONS); });

    net::IpAddress low, high;
    const auto showRange = [&] { return low.toString() + "-" + high.toString(); };
    table<cfg::ip_address_range>({{"10.0.0.9 - 10.0.0.1", "10.0.0.1-10.0.0.9"},
                                  {"10.0.0.5", "10.0.0.5-10.0.0.5"},
                                  {"10.0.0.5  # c", "10.0.0.5-10.0.0.5|  # c"},
                                  {"::1-10.0.0.1", "10.0.0.1-::1"},
                                  {"10.0.0.1 - x", "?IP address expected"}},
                                 showRange, [&] { return cfg::ip_address_range(low, high); });

    std::string host;
    // port and priority start at 9 to show which shims write them: host writes neither, host_port
    // writes port (0 when absent), and priority_server writes both.
    unsigned short port = 9;
    std::uint32_t priority = 9;
    const auto showHost = [&] { return host + " " + std::to_string(port) + " " + std::to_string(priority); };
    table<cfg::host>({{"[192.0.2.1]", "192.0.2.1 9 9"},
                      {"mx1.example.com", "mx1.example.com 9 9"},
                      {"-mx", "?IP address or host name expected"}},
                     showHost, [&] { return cfg::host(host, cfg::BOTH_IP_VERSIONS); });
    table<cfg::host_port>({{"relay:2525", "relay 2525 9"},
                           {"[::1]:25", "::1 25 9"},
                           {"relay", "relay 0 9"},
                           {"relay:x", "?port number expected"},
                           {":25", "?IP address or host name expected"}},
                          showHost, [&] { return cfg::host_port(host, port, cfg::BOTH_IP_VERSIONS); });
    // Tabs work as separators. A "prio" without a number is left unread and the priority reads 0,
    // and a priority above 32 bits fails hard.
    table<cfg::priority_server>({{"mx:2525 PRIO 5", "mx 2525 5"},
                                 {"mx\tprio\t7 ", "mx 0 7| "},
                                 {"mx prio", "mx 0 0| prio"},
                                 {"mx prio 4294967296", "!Number overflow"}},
                                showHost, [&] { return cfg::priority_server(host, port, priority); });
}

TEST(ValueGrammar, TimesAndSwitches)
{
    double seconds = -1;
    const auto showTime = [&] {
        char text[32];
        std::snprintf(text, sizeof text, "%g", seconds);
        return std::string(text);
    };
    // Values are in seconds: 1500ms gives 1.5 and 49d gives 4233600. Units are case-sensitive and
    // must follow the number directly. The count is limited to 32 bits, but 4294967295d is not cut
    // to that size.
    table<cfg::timeout>({{"90", "90"},
                         {"1500ms", "1.5"},
                         {"2h", "7200"},
                         {"3m", "180"},
                         {"49d", "4.2336e+06"},
                         {"4294967295d", "3.71085e+14"},
                         {"10x", "!timeout expected"},
                         {"10S", "!timeout expected"},
                         {"10 s", "10| s"},
                         {"4294967296", "!Number overflow"},
                         {"x", "?Number expected"}},
                        showTime, [&] { return cfg::timeout(seconds); });
    // A bare number counts as milliseconds here, so 250 gives 0.25 seconds.
    table<cfg::timeout_ms>({{"250", "0.25"}, {"2s", "2"}, {"1q", "!timeout (ms) expected"}}, showTime,
                           [&] { return cfg::timeout_ms(seconds); });

    std::uint32_t factor = 0;
    const auto showFactor = [&] { return std::to_string(factor); };
    // Each factor is in seconds, and only lower-case s, m, h and d match.
    table<cfg::timeunit>({{"s", "1"}, {"m", "60"}, {"h", "3600"}, {"d", "86400"}, {"ms", "?s, m, h or d expected"},
                          {"S", "?s, m, h or d expected"}},
                         showFactor, [&] { return cfg::timeunit(factor); });
    // The same units in milliseconds, with ms added, so d gives 86400000.
    table<cfg::timeunit_ms>({{"ms", "1"}, {"s", "1000"}, {"m", "60000"}, {"d", "86400000"},
                             {"w", "?ms, s, m, h or d expected"}},
                            showFactor, [&] { return cfg::timeunit_ms(factor); });

    bool value = false;
    const auto showBool = [&] { return std::string(value ? "true" : "false"); };
    // Only one token is read: "10" reads as 1 and leaves "0". "enabled" and "2" do not match.
    table<cfg::boolean>({{"Yes", "true"},
                         {"OFF", "false"},
                         {"1", "true"},
                         {"on", "true"},
                         {"No", "false"},
                         {"10", "true|0"},
                         {"enabled", "?boolean expected"},
                         {"2", "?boolean expected"}},
                        showBool, [&] { return cfg::boolean(value); });
}

TEST(ValueGrammar, RegexAndMailType)
{
    base::Regex regex;
    const auto compile = [&](const std::string& text) {
        return run(text, cfg::regex(regex), [] { return std::string("ok"); });
    };
    // Slashes delimit the pattern and "\/" is a literal slash in it, while "\." keeps its
    // backslash so the dot matches only a dot.
    EXPECT_EQ("ok", compile("/a\\/b/"));
    EXPECT_TRUE(regex.match("xa/b"));
    EXPECT_EQ("ok", compile("/a\\.b/"));
    EXPECT_TRUE(regex.match("a.b"));
    EXPECT_FALSE(regex.match("axb"));
    EXPECT_EQ("?/ expected", compile("a/"));
    EXPECT_EQ("?/ expected", compile("/abc"));
    // A backslash at the end of the text fails hard, and a tab inside the pattern is a mismatch.
    EXPECT_EQ("!Premature EOF", compile("/abc\\"));
    EXPECT_EQ("?regular expression expected", compile("/a\tb/"));
    // A bad pattern throws InvalidRegexPattern, which is not a ParseFailed, so run() lets it
    // through.
    EXPECT_THROW(compile("/a(b/"), base::InvalidRegexPattern);

    base::MailType type(base::mailtypes::MAJOR_SPAM, base::mailtypes::MINOR_NORMAL);
    const auto read = [&](const std::string& text) {
        return run(text, cfg::mailtype(type), [&] { return type.toString(base::STYLE_CAPITALIZED); });
    };
    EXPECT_EQ("?mail type expected", read("nonsense"));
    EXPECT_EQ("?mail type expected", read(""));
    const std::string spam = read("SPAM");
    // The mail type is read from the front of the text, so "spam0" gives the same type as "SPAM"
    // and leaves "0" unread.
    EXPECT_EQ(spam + "|0", read("spam0"));
}

TEST(ValueGrammar, ValueLineNamesTheKeyword)
{
    double seconds = 0;
    const auto line = [&](const std::string& text) {
        return run(text, cfg::value_line(cfg::timeout(seconds), "DataTimeout"),
                   [&] { return std::to_string(static_cast<int>(seconds)); });
    };
    // Whitespace must come before the value, and a trailing comment after it is accepted.
    EXPECT_EQ("120", line(" 2m  # two minutes\n"));
    // Every failure inside value_line comes out hard and prefixed with the keyword, including a
    // plain mismatch of the timeout.
    EXPECT_EQ("!DataTimeout: Number expected", line(" x\n"));
    EXPECT_EQ("!DataTimeout: newline expected", line(" 10 s\n"));
    EXPECT_EQ("!DataTimeout: whitespace expected", line("10\n"));
}
