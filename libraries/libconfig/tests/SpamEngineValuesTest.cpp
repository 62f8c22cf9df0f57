/*
 * Table tests for the SOCKS proxy, source scope and handle-as value shims. Each case shows the
 * targets after the read, followed by any unread rest after "|", or the failure as ShimTable
 * prints it.
 */
#include "libconfig/SpamEngineValues.h"
#include "libconfig/tests/ShimTable.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace shim_table;
namespace cfg = tamrix::config::input_shims;

TEST(SpamEngineValues, SocksProxy)
{
    std::string host, user, password;
    // port starts at 9, yet a proxy given without a port shows 0, so the shim writes the port even
    // when none is given.
    unsigned short port = 9;
    const auto show = [&] { return host + " " + std::to_string(port) + " " + user + " " + password; };
    // user has to come before password: when they are reversed, the read stops after password and
    // leaves the user clause unread.
    table<cfg::socksproxy>({{"proxy", "proxy 0  "},
                            {"proxy:1080 password \"s\"", "proxy 1080  s"},
                            {"10.0.0.1:1080 USER \"u\" Password \"p\"", "10.0.0.1 1080 u p"},
                            {"proxy password \"p\" user \"u\"", "proxy 0  p| user \"u\""},
                            {"proxy user u", "!Quote expected"},
                            {"proxy user", "!whitespace expected"},
                            {"-proxy", "!IP address or host name expected"}},
                           show, [&] { return cfg::socksproxy(host, port, user, password); });
    // An IPv6 address is accepted by socksproxy but refused by socksproxy_ipv4.
    EXPECT_EQ("::1 0  ", run("::1", cfg::socksproxy(host, port, user, password), show));
    EXPECT_EQ("!IP address or host name expected",
              run("::1", cfg::socksproxy_ipv4(host, port, user, password), show));
}

TEST(SpamEngineValues, SourceScopeAndHandleAs)
{
    net::Netmask mask;
    const auto scope = [&](const std::string& text) {
        return run(text, cfg::source_scope(mask), [&] { return mask.toString(); });
    };
    EXPECT_EQ("10.0.0.0/8", scope("10.1.2.3/8"));
    EXPECT_EQ("!Non-match-all mask/address", scope("0.0.0.0/0"));
    EXPECT_EQ("!Non-match-all mask/address", scope("0.0.0.0/7"));
    EXPECT_EQ("!Non-match-all mask/address", scope("0.0.0.0"));
    EXPECT_EQ("::/0", scope("::/0"));
    EXPECT_EQ("!IP address expected", run("::1", cfg::source_scope_ipv4(mask), [] { return ""; }));

    // Both types are preset to spam, so the result shows that each of the two is overwritten.
    base::MailType first(base::mailtypes::MAJOR_SPAM, base::mailtypes::MINOR_NORMAL), second = first;
    const auto handle = [&](const std::string& text) {
        return run(text, cfg::handleas(first, second), [&] {
            return first.toString(base::STYLE_LOWERCASE) + " " + second.toString(base::STYLE_LOWERCASE);
        });
    };
    EXPECT_EQ(base::MailType::fromString("spam").toString(base::STYLE_LOWERCASE) + " " +
                  base::MailType::fromString("clean").toString(base::STYLE_LOWERCASE),
              handle("SPAM clean"));
    // handleas needs two mail types separated by whitespace.
    EXPECT_EQ("!whitespace expected", handle("spam"));
    EXPECT_EQ("!mail type expected", handle("spam nothing"));
}
