/*
 * Tests the scan configuration's defaults, its argument checks, the grouping of svdb servers by
 * priority, the extension lists, the working directory and the no-filter defaults. A small helper
 * turns an InvalidArgumentError into its message, so a table of calls can be checked against the
 * exact refusal texts. The tests also check that a refused setter leaves the earlier value in
 * place and that a copied configuration changes independently of its source.
 */
#include "libsdkpp/Config.h"

#include "libsdkpp/InvalidArgumentError.h"
#include "libsdkpp/NofilterConfig.h"
#include "libsdkpp/Version.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tamrix;
using tamrix::sdkpp::Config;

namespace {

// Returns the message of the InvalidArgumentError the call throws, or "" when the call returns
// normally. Any other exception leaves the helper and fails the test.
std::string refusal(const std::function<void()>& call)
{
    try {
        call();
    } catch (const sdkpp::InvalidArgumentError& e) {
        return e.message();
    }
    return "";
}

} // namespace

TEST(SdkConfig, DefaultsWithoutServers)
{
    const Config config("Sorvane 4.0.0");
    EXPECT_EQ("Sorvane 4.0.0", config.product());
    EXPECT_TRUE(config.svdbs().empty());
    EXPECT_EQ("", config.socksProxy().host());
    EXPECT_EQ(0, config.socksProxy().port());
    EXPECT_EQ(55556, config.antivirPort());
    EXPECT_EQ(5u, config.antivirMaxScanDepth());
    EXPECT_EQ(3u, config.antivirMaxPoolSize());
    EXPECT_EQ(0, config.antivirArcMaxFileSize());
    EXPECT_FALSE(config.antivirEnabled() || config.gtubeEnabled() || config.antivirScanAlways());
    // The default lists are checked only by their size and last entry, so adding or reordering
    // entries changes these expected values.
    EXPECT_EQ(60u, config.dangerousExtensions().size());
    EXPECT_EQ("xxe", config.dangerousExtensions().back());
    EXPECT_EQ(122u, config.antivirExtensions().size());
    EXPECT_EQ("zoo", config.antivirExtensions().back());
    EXPECT_FALSE(config.workDirectory().isAbsolute());
    // The version comes from the C interface, not from the product string given to the Config
    // above.
    const sdkpp::Version version = sdkpp::version();
    EXPECT_EQ(4u, version.major);
    EXPECT_EQ(0u, version.minor);
    EXPECT_EQ(0u, version.revision);
}

TEST(SdkConfig, ArgumentChecksKeepTheOldValue)
{
    Config config("p");
    // The proxy and credentials are set first, so the refused calls below can be shown to leave
    // them unchanged.
    config.setSocksProxy(net::HostPort("socks.example.org", 1080));
    config.setSocksProxyCredentials("alice", "secret");
    // Each case pairs a call with the exact message it must be refused with. The constructor cases
    // build throwaway Configs, and the other cases work on config.
    const std::vector<std::pair<std::function<void()>, std::string>> cases = {
        {[] { Config(""); }, "Product string must not be empty."},
        {[] { Config(std::string(31, 'p')); }, "Product string must not be longer than 30 characters."},
        {[&] { config.addSvdb(net::HostPort("", 55555), 0); }, "Svdb host name must not be empty."},
        {[&] { config.addSvdb(net::HostPort("svdb.example.org", 0), 0); }, "Svdb port must not be 0."},
        {[&] { config.setSocksProxy(net::HostPort("", 1)); }, "SOCKS proxy host name must not be empty."},
        {[&] { config.setSocksProxy(net::HostPort("h", 0)); }, "SOCKS proxy port must not be 0."},
        {[&] { config.setSocksProxyCredentials("", "pw"); }, "SOCKS proxy password requires username to be set."},
        {[&] { config.setAntivirPort(0); }, "Antivir port must not be 0."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, refusal(c.first));
    // Thirty characters is the longest product string accepted, one less than the refused case
    // above.
    EXPECT_EQ("", refusal([] { Config(std::string(30, 'p')); }));
    // None of the refused calls stored anything: no svdb was added, and the proxy, the credentials
    // and the antivirus port keep their values.
    EXPECT_TRUE(config.svdbs().empty());
    EXPECT_EQ("socks.example.org", config.socksProxy().host());
    EXPECT_EQ("alice", config.socksProxyUsername());
    EXPECT_EQ("secret", config.socksProxyPassword());
    EXPECT_EQ(55556, config.antivirPort());
    // Clearing both credentials together is allowed; only a password without a username is
    // refused.
    config.setSocksProxyCredentials("", "");
    EXPECT_EQ("", config.socksProxyUsername());
    EXPECT_EQ("", config.socksProxyPassword());
}

TEST(SdkConfig, ServersGroupedByPriorityInTheOrderAdded)
{
    Config config("p");
    // The priorities are 20, 10 and 20. So servers[10] holds b, and servers[20] holds a then c,
    // which keeps each priority's servers in the order they were added.
    config.addSvdb(net::HostPort("a", 1), 20);
    config.addSvdb(net::HostPort("b", 2), 10);
    config.addSvdb(net::HostPort("c", 3), 20);
    Config::Servers servers = config.svdbs();
    ASSERT_EQ(2u, servers.size());
    ASSERT_EQ(1u, servers[10].size());
    EXPECT_EQ("b", servers[10].front().host());
    ASSERT_EQ(2u, servers[20].size());
    EXPECT_EQ("a", servers[20].front().host());
    EXPECT_EQ("c", servers[20].back().host());

    // A copy is independent.
    Config copy(config);
    copy.clearSvdbs();
    // The original still has all three servers after its copy was cleared.
    EXPECT_EQ(3u, config.svdbs()[10].size() + config.svdbs()[20].size());
    // setSvdbs replaces the whole map, so only priority 5 remains.
    config.setSvdbs(Config::Servers{{5, {net::HostPort("d", 4)}}});
    ASSERT_EQ(1u, config.svdbs().size());
    EXPECT_EQ("d", config.svdbs()[5].front().host());
}

TEST(SdkConfig, ExtensionListsAndWorkDirectory)
{
    Config config("p");
    // Spaces around an entry are trimmed, and an empty entry is kept in the dangerous list.
    config.setDangerousExtensions({"exe", "", " com "});
    EXPECT_EQ((Config::Extensions{"exe", "", "com"}), config.dangerousExtensions());

    config.setAntivirExtensions({"exe", "com"});
    EXPECT_EQ((Config::Extensions{"exe", "com"}), config.antivirExtensions());
    EXPECT_FALSE(config.antivirScanAlways());
    // A list holding only an empty entry turns on scanning of every file and leaves the stored
    // antivirus list as it was.
    config.setAntivirExtensions({""});
    EXPECT_TRUE(config.antivirScanAlways());
    EXPECT_EQ((Config::Extensions{"exe", "com"}), config.antivirExtensions());

    config.setWorkDirectory(io::Path("/var/lib/sorvane"));
    EXPECT_EQ(io::Path("/var/lib/sorvane"), config.workDirectory());
    EXPECT_TRUE(config.workDirectory().isAbsolute());
}

TEST(SdkConfig, NofilterDefaults)
{
    const sdkpp::NofilterConfig nofilter;
    EXPECT_FALSE(nofilter.enabled);
    EXPECT_EQ(0u, nofilter.checks);
    EXPECT_EQ(0u, nofilter.maxReceivedHeaders);
    EXPECT_TRUE(nofilter.receivedHeaderRegex.match("from x ([192.168.1.1])"));
    EXPECT_TRUE(nofilter.receivedHeaderRegex.match("[172.16.0.1]"));
    EXPECT_FALSE(nofilter.receivedHeaderRegex.match("[172.17.0.1]"));
}
