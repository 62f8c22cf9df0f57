/*
 * Tests the spam-engine and antivirus command-line option groups. The options are parsed with one
 * shared Getopt, and then each group's evaluate writes the result into a Config. The tests check
 * that servers given on the command line replace the existing list while absent options keep it,
 * that SOCKS credentials need a user, that the last antivirus switch wins, and that out-of-range
 * ports are refused while parsing.
 */
#include "libsdkpp/AntivirOptions.h"
#include "libsdkpp/Config.h"
#include "libsdkpp/InvalidArgumentError.h"
#include "libsdkpp/SpamEngineOptions.h"

#include "libutil/Getopt.h"
#include "libutil/IllegalCommandline.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace tamrix;

namespace {

struct Groups {
    // Both groups register their options on the same getopt, so getopt must be declared before
    // them, which makes it constructed first.
    Groups() : engine(getopt), antivir(getopt) {}

    void parse(std::vector<const char*> args)
    {
        args.insert(args.begin(), "prog");
        args.push_back(nullptr);
        int argc = static_cast<int>(args.size()) - 1;
        getopt.parse(&argc, args.data());
    }

    util::Getopt getopt;
    sdkpp::SpamEngineOptions engine;
    sdkpp::AntivirOptions antivir;
};

} // namespace

TEST(SdkOptions, ServersReplaceAllAndKeepCommandLineOrder)
{
    Groups groups;
    // Both spellings add a server. The @5 suffix gives priority 5, and the server without a suffix
    // lands at priority 0, where it replaces old.example.org instead of joining it.
    groups.parse({"--svdb", "b.example.org:55555", "-e", "a.example.org:1@5"});
    sdkpp::Config config("p");
    config.addSvdb(net::HostPort("old.example.org", 55555), 0);
    groups.engine.evaluate(config);
    sdkpp::Config::Servers servers = config.svdbs();
    ASSERT_EQ(2u, servers.size());
    EXPECT_EQ("b.example.org", servers[0].front().host());
    EXPECT_EQ(1u, servers[0].size());
    EXPECT_EQ("a.example.org", servers[5].front().host());
    EXPECT_EQ(1, servers[5].front().port());

    Groups none;
    none.parse({});
    sdkpp::Config kept("p");
    kept.addSvdb(net::HostPort("old.example.org", 55555), 0);
    // With no options given, evaluate leaves the existing server and the antivirus setting alone.
    none.engine.evaluate(kept);
    none.antivir.evaluate(kept);
    EXPECT_EQ("old.example.org", kept.svdbs()[0].front().host());
    EXPECT_FALSE(kept.antivirEnabled());
}

TEST(SdkOptions, SocksCredentialsNeedAUser)
{
    Groups groups;
    // A password without --socks-user sets neither credential, although the proxy address is still
    // taken.
    groups.parse({"--socks", "127.0.0.1:1080", "--socks-pass", "secret"});
    sdkpp::Config config("p");
    groups.engine.evaluate(config);
    EXPECT_EQ("127.0.0.1", config.socksProxy().host());
    EXPECT_EQ(1080, config.socksProxy().port());
    EXPECT_EQ("", config.socksProxyUsername());
    EXPECT_EQ("", config.socksProxyPassword());

    Groups both;
    both.parse({"--socks-user", "alice", "--socks-pass", "secret"});
    both.engine.evaluate(config);
    EXPECT_EQ("alice", config.socksProxyUsername());
    EXPECT_EQ("secret", config.socksProxyPassword());

    Groups portless;
    // A proxy without a port gets through parsing and is refused only by evaluate.
    portless.parse({"--socks", "127.0.0.1"});
    EXPECT_THROW(portless.engine.evaluate(config), sdkpp::InvalidArgumentError);
}

TEST(SdkOptions, Antivir)
{
    Groups groups;
    // The later --no-antivir overrides both the earlier --antivir and the value already set on the
    // config.
    groups.parse({"--antivir", "--no-antivir", "--antivir-port", "4000"});
    sdkpp::Config config("p");
    config.setEnableAntivir(true);
    groups.antivir.evaluate(config);
    EXPECT_FALSE(config.antivirEnabled());
    EXPECT_EQ(4000, config.antivirPort());

    // Port 0, a value above 65535 and a negative value are each refused by the parser itself.
    for (const char* port : {"0", "65536", "-1"}) {
        Groups refused;
        EXPECT_THROW(refused.parse({"--antivir-port", port}), util::IllegalCommandline) << port;
    }
}
