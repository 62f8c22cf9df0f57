// What engine creation makes of a configuration: the engine's own settings
// (extension sets, the antivirus star, the pool's servers, identification
// and time-outs) and its own copy of the configuration.
#include "SdkTestSupport.h"

#include "libengine/Engine.h"
#include "libengine/EngineConfig.h"

#include <gtest/gtest.h>

using namespace tamrix;

namespace {

// The settings the engine was built with, or a failure.
class SettingsOf {
public:
    // The configuration is destroyed as soon as the engine exists, so every later check reads the
    // engine's own data and none of the configuration's.
    explicit SettingsOf(SvConfig_s* config)
    {
        engine = sdk::createEngine(config, &client, &code, text, sizeof text);
        sv_config_destroy(config);
    }
    ~SettingsOf() { sv_engine_destroy(engine); }
    // Copying is deleted so that no engine can be destroyed twice.
    SettingsOf(const SettingsOf&) = delete;
    SettingsOf& operator=(const SettingsOf&) = delete;

    // This dereferences engine, so every test asserts that made.engine is non-null before calling
    // it.
    const engine::EngineConfig& settings() const { return engine->engine->getConfig(); }

    // The engine is given the address of client, which lives as long as this object. The
    // destructor body destroys the engine before the members go away.
    engine::MemoryDatabaseClient client;
    SvErrorCode code = 0;
    // On failure this holds the creation message, which the tests print with their assertion.
    char text[256] = {};
    SvEngine_s* engine = nullptr;
};

} // namespace

TEST(SdkEngineSettingsTest, ConfigurationBecomesTheEnginesSettings)
{
    base::test::TempDir dir("tamrix-sdk-settings");
    // The configuration from usableConfig already holds a server on port 4000 at priority 10, as
    // the checks of the pool's servers below show.
    SvConfig_s* config = sdk_test::usableConfig(dir.path(), 4000);
    sv_config_addSvdb(config, "127.0.0.2", 4001, 20);
    sv_config_addSvdb(config, "127.0.0.3", 4002, 10);
    sv_config_setSvdbConnectTimeout(config, 7);
    sv_config_setDangerousExtensionList(config, "exe,.com,; bat ;exe");
    // "*" on its own turns into a set holding one empty string, as checked below, unlike a star
    // listed with other names.
    sv_config_setAntivirExtensionList(config, "*");
    // A depth of 0 leaves SAVAPI's default archiveMaxRecursion in place.
    sv_config_setAntivirScanDepth(config, 0);
    sv_config_setAntivirPort(config, 1344);
    sv_config_setEnableGtube(config, 1);
    sv_config_setSvdbClientIdentity(config, "installation");
    sv_config_setIDPrefix(config, "pfx");
    SettingsOf made(config);
    ASSERT_NE(nullptr, made.engine) << made.text;
    const engine::EngineConfig& settings = made.settings();
    EXPECT_EQ((std::set<std::string>{".bat", ".com", ".exe"}), settings.dangerousExtensions);
    EXPECT_EQ((std::set<std::string>{""}), settings.antivir.extensions);
    EXPECT_EQ(antivirus::AviraSavapiConfig().archiveMaxRecursion, settings.antivir.savapi.archiveMaxRecursion);
    EXPECT_EQ("127.0.0.1:1344", settings.antivir.savapi.address.toString());
    EXPECT_TRUE(settings.enableGtube);
    EXPECT_EQ("pfx", settings.idPrefix);
    EXPECT_EQ("Test Host@SDK:4.0.0", settings.svdbPoolConfig.productId);
    EXPECT_EQ("installation", settings.svdbPoolConfig.clientIdentity);
    EXPECT_DOUBLE_EQ(7.0, settings.svdbPoolConfig.connectTimeout.seconds());
    // No data time-out was set, so 30 seconds is what the engine uses without one.
    EXPECT_DOUBLE_EQ(30.0, settings.svdbPoolConfig.dataTimeout.seconds());
    const svproto::SvdbClientPoolConfig::Servers& servers = settings.svdbPoolConfig.servers;
    ASSERT_EQ(2u, servers.size());
    ASSERT_EQ(2u, servers.at(10).size());
    EXPECT_EQ(4000, servers.at(10).front().port());
    EXPECT_EQ("127.0.0.3", servers.at(10).back().host());
    EXPECT_EQ(4001, servers.at(20).front().port());
}

TEST(SdkEngineSettingsTest, StarWithAnythingElseIsAName)
{
    base::test::TempDir dir("tamrix-sdk-settings");
    SvConfig_s* config = sdk_test::usableConfig(dir.path(), 4000);
    // A star listed with another name is kept as the literal ".*", and spaces around it are
    // trimmed.
    sv_config_setAntivirExtensionList(config, " *, exe");
    sv_config_setAntivirScanDepth(config, 3);
    SettingsOf made(config);
    ASSERT_NE(nullptr, made.engine) << made.text;
    EXPECT_EQ((std::set<std::string>{".*", ".exe"}), made.settings().antivir.extensions);
    // A non-zero depth goes straight into archiveMaxRecursion.
    EXPECT_EQ(3u, made.settings().antivir.savapi.archiveMaxRecursion);
}
