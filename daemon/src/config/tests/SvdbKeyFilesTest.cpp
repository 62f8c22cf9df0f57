// The classification-database keys of a configuration: read from the files
// the configuration names at start-up and on the reload road (re-rooted
// there), carried over from the start-up configuration otherwise, and
// handed with the identity to the client settings.
#include "config/Config.h"

#include "TestSvdbKeys.h"
#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace tamrix;
using tamrix::sorvane::config::Config;
using tamrix::sorvane::config::test::TestSvdbKeys;

namespace {

class SvdbKeyFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!keys.ok())
            GTEST_SKIP() << keys.failure();
    }

    // The failure of the completion, "" when it succeeds.
    static std::string failureOf(const std::function<void()>& complete)
    {
        try {
            complete();
        } catch (const debug::Exception& e) {
            return e.message();
        }
        return "";
    }

    void nameKeys(Config& config, const std::string& client, const std::string& server) const
    {
        config.svdbKeyFiles.client = io::Path(keys.dir().path(client));
        config.svdbKeyFiles.server = io::Path(keys.dir().path(server));
    }

    // Compared without printing the keys.
    void expectKeys(const Config& config) const
    {
        EXPECT_TRUE(keys.clientKey() == config.sdk.svdbClientKey());
        EXPECT_TRUE(keys.serverKey() == config.sdk.svdbServerKey());
        EXPECT_TRUE(keys.clientKey() == config.svdb.clientKey);
        EXPECT_TRUE(keys.serverKey() == config.svdb.serverKey);
    }

    const TestSvdbKeys& keys = TestSvdbKeys::instance();
};

} // namespace

TEST_F(SvdbKeyFilesTest, StartupReadsTheKeysAndHandsThemOnWithTheIdentity)
{
    Config config;
    nameKeys(config, "keys/client.pem", "keys/server-public.pem");
    config.sdk.setSvdbClientIdentity("installation-7");
    config.startup();
    expectKeys(config);
    EXPECT_EQ("installation-7", config.svdb.clientIdentity);

    Config without;
    without.startup();
    EXPECT_EQ("", without.svdb.clientKey);
    EXPECT_EQ("", without.svdb.serverKey);

    Config half;
    half.svdbKeyFiles.client = io::Path(keys.clientKeyFile());
    EXPECT_EQ("clientkeyfile and serverkeyfile must be given together", failureOf([&] { half.startup(); }));

    Config missing;
    nameKeys(missing, "keys/client.pem", "keys/none.pem");
    EXPECT_EQ(0u, failureOf([&] { missing.startup(); }).find("Svdb key file " + keys.dir().path("keys/none.pem")));
    EXPECT_EQ("", missing.sdk.svdbClientKey());
}

TEST_F(SvdbKeyFilesTest, ReloadReadsAgainFromReRootedPaths)
{
    Config unprivileged;
    unprivileged.startup();
    Config again;
    nameKeys(again, "keys/../keys/client.pem", "keys/./server-public.pem");
    again.reconfigure(unprivileged);
    EXPECT_EQ(keys.clientKeyFile(), again.svdbKeyFiles.client.value().toString());
    EXPECT_EQ(keys.serverKeyFile(), again.svdbKeyFiles.server.value().toString());
    expectKeys(again);

    // Below the changed root the files are looked for where the root puts
    // them.
    Config rooted;
    rooted.daemon.chrootDirectory = io::Path(keys.dir().path());
    rooted.startup();
    Config next;
    next.general.alwaysReload = true;
    nameKeys(next, "keys/client.pem", "keys/server-public.pem");
    const std::string failure = failureOf([&] { next.reconfigure(rooted); });
    EXPECT_EQ(0u, failure.find("Svdb key file /keys/client.pem: ")) << failure;
}

TEST_F(SvdbKeyFilesTest, CarryOverKeepsTheStartupKeys)
{
    Config previous;
    previous.daemon.userId.user = "mail";
    nameKeys(previous, "keys/client.pem", "keys/server-public.pem");
    previous.startup();

    // The files may be out of reach now: they are not read.
    Config next;
    next.daemon.userId.user = "mail";
    nameKeys(next, "keys/none.pem", "keys/none.pem");
    next.reconfigure(previous);
    expectKeys(next);
    EXPECT_EQ(keys.clientKeyFile(), next.svdbKeyFiles.client.value().toString());

    EXPECT_EQ((std::vector<std::string>{"<spamengine> ClientKeyFile", "<spamengine> ServerKeyFile"}),
              next.unappliedChanges);

    // Below a changed root the reload names the same files by their paths
    // inside it.
    Config rooted;
    rooted.daemon.chrootDirectory = io::Path(keys.dir().path());
    nameKeys(rooted, "keys/client.pem", "keys/server-public.pem");
    rooted.startup();
    Config inside;
    inside.daemon.chrootDirectory = rooted.daemon.chrootDirectory;
    inside.svdbKeyFiles.client = io::Path("/keys/client.pem");
    inside.svdbKeyFiles.server = io::Path("/keys/../keys/server-public.pem");
    inside.reconfigure(rooted);
    EXPECT_EQ(std::vector<std::string>(), inside.unappliedChanges);
    expectKeys(inside);

    Config keyless;
    keyless.daemon.userId.user = "mail";
    keyless.startup();
    Config after;
    after.reconfigure(keyless);
    EXPECT_EQ("", after.svdb.clientKey);
}
