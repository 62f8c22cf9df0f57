#include "libconfig/SpamEngineValues.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace tamrix;
namespace cfg = tamrix::config::input_shims;

namespace {

// The stored value as show() prints it, "|" and what is left unread; or
// "!" and the message of a failure (all of them are hard here).
std::string run(const std::string& text, const std::function<void(io::InputStream&)>& read,
                const std::function<std::string()>& show)
{
    io::MemoryDevice device(text);
    io::InputStream stream(device);
    try {
        read(stream);
    } catch (const io::MatchFailed& e) {
        return "?" + e.message();
    } catch (const io::ParseFailed& e) {
        return "!" + e.message();
    }
    std::string rest;
    for (int c = stream.get(); c != -1; c = stream.get())
        rest += static_cast<char>(c);
    return show() + (rest.empty() ? "" : "|" + rest);
}

struct Case {
    const char* input;
    const char* result;
};

} // namespace

TEST(SpamEngineValues, SocksProxy)
{
    std::string host, user, password;
    unsigned short port = 9;
    const auto show = [&] { return host + " " + std::to_string(port) + " " + user + " " + password; };
    const Case cases[] = {
        {"proxy", "proxy 0  "},
        {"proxy:1080 password \"s\"", "proxy 1080  s"},
        {"10.0.0.1:1080 USER \"u\" Password \"p\"", "10.0.0.1 1080 u p"},
        {"proxy password \"p\" user \"u\"", "proxy 0  p| user \"u\""},
        {"proxy user u", "!Quote expected"},
        {"proxy user", "!whitespace expected"},
        {"-proxy", "!IP address or host name expected"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.result, run(c.input, [&](io::InputStream& s) { s >> cfg::socksproxy(host, port, user, password); },
                                show))
            << c.input;
    EXPECT_EQ("::1 0  ",
              run("::1", [&](io::InputStream& s) { s >> cfg::socksproxy(host, port, user, password); }, show));
    EXPECT_EQ("!IP address or host name expected",
              run("::1", [&](io::InputStream& s) { s >> cfg::socksproxy_ipv4(host, port, user, password); }, show));
}

TEST(SpamEngineValues, SourceScopeAndHandleAs)
{
    net::Netmask mask;
    const auto scope = [&](const std::string& text) {
        return run(text, [&](io::InputStream& s) { s >> cfg::source_scope(mask); }, [&] { return mask.toString(); });
    };
    EXPECT_EQ("10.0.0.0/8", scope("10.1.2.3/8"));
    EXPECT_EQ("!Non-match-all mask/address", scope("0.0.0.0/0"));
    EXPECT_EQ("!Non-match-all mask/address", scope("0.0.0.0/7"));
    EXPECT_EQ("!Non-match-all mask/address", scope("0.0.0.0"));
    EXPECT_EQ("::/0", scope("::/0"));
    EXPECT_EQ("!IP address expected",
              run("::1", [&](io::InputStream& s) { s >> cfg::source_scope_ipv4(mask); }, [] { return ""; }));

    base::MailType first(base::mailtypes::MAJOR_SPAM, base::mailtypes::MINOR_NORMAL), second = first;
    const auto handle = [&](const std::string& text) {
        return run(text, [&](io::InputStream& s) { s >> cfg::handleas(first, second); }, [&] {
            return first.toString(base::STYLE_LOWERCASE) + " " + second.toString(base::STYLE_LOWERCASE);
        });
    };
    EXPECT_EQ(base::MailType::fromString("spam").toString(base::STYLE_LOWERCASE) + " " +
                  base::MailType::fromString("clean").toString(base::STYLE_LOWERCASE),
              handle("SPAM clean"));
    EXPECT_EQ("!whitespace expected", handle("spam"));
    EXPECT_EQ("!mail type expected", handle("spam nothing"));
}
