// The conversions of the interface's enumerations, the counter grade, the
// extension splitter and the clone of a configuration.
#include "libsdk/Conversions.h"

#include "libsdk/ConfigHandle.h"
#include "libsdk/SplitExtensionList.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>

using namespace tamrix;
using namespace tamrix::sdk;

// The table pins the boundaries of counterValueFromInternal. Counts 0 to 15 give grade 2, 16 to 63
// give 3 and 64 to 255 give 4. Then 256 gives 5, 4095 gives 6 and 16383 gives 7, while 16384
// through 65535 give 8. From 65536 up to the largest 64-bit count the grade stays at 9.
TEST(SdkConversionsTest, CounterGrades)
{
    const struct {
        std::uint64_t count;
        SvCounterValue grade;
    } cases[] = {
        {0, 2},     {1, 2},     {15, 2},    {16, 3},     {63, 3}, {64, 4},
        {255, 4},   {256, 5},   {4095, 6},  {16383, 7},  {16384, 8},
        {65535, 8}, {65536, 9}, {std::numeric_limits<std::uint64_t>::max(), 9},
    };
    // Streaming the count names the failing case, because several cases share a grade.
    for (const auto& c : cases)
        EXPECT_EQ(c.grade, counterValueFromInternal(c.count)) << c.count;
}

TEST(SdkConversionsTest, ScanFeaturesKeepFiveBits)
{
    // 0xFF sets bits 0 to 7 on the interface side, but only the first five survive the conversion.
    const ScanFeatures internal = scanFeatureToInternal(0xFF);
    // All 32 bit positions are cast to ScanFeature and checked, so a stray bit anywhere above 4
    // would fail.
    for (unsigned int bit = 0; bit < 32; ++bit)
        EXPECT_EQ(bit < 5, internal.isSet(static_cast<sdkbase::types::ScanFeature>(bit))) << bit;
    // The five kept bits read back as 0b11111 = 31, not the 0xFF that went in.
    EXPECT_EQ(31u, scanFeatureFromInternal(internal));
    // 5 is bits 0 and 2, so a sparse pattern also round-trips unchanged, and so does the empty set
    // below.
    EXPECT_EQ(5u, scanFeatureFromInternal(scanFeatureToInternal(5)));
    EXPECT_EQ(0u, scanFeatureFromInternal(scanFeatureToInternal(0)));
    EXPECT_TRUE(scanFeatureToInternal(SV_SCAN_VIRUS).isSet(sdkbase::types::SCAN_FEATURE_VIRUS));
}

TEST(SdkConversionsTest, MailTypesRoundTrip)
{
    // Major types 0 to 5 and minor types 0 to 24 must both round-trip and keep their numeric value
    // on the internal side.
    for (std::uint32_t major = 0; major <= 5; ++major) {
        const auto type = static_cast<SvMajorType>(major);
        EXPECT_EQ(type, majorTypeFromInternal(majorTypeToInternal(type)));
        EXPECT_EQ(major, static_cast<std::uint32_t>(majorTypeToInternal(type)));
    }
    for (std::uint32_t minor = 0; minor <= 24; ++minor) {
        const auto type = static_cast<SvMinorType>(minor);
        EXPECT_EQ(type, minorTypeFromInternal(minorTypeToInternal(type)));
        EXPECT_EQ(minor, static_cast<std::uint32_t>(minorTypeToInternal(type)));
    }
}

// Commas, semicolons and spaces all separate names, and empty items vanish. A dot is added where
// it is missing, case is kept so EXE and exe stay distinct, duplicates collapse in the set, and a
// star becomes ".*".
TEST(SdkExtensionSplitterTest, Lists)
{
    const struct {
        std::string text;
        std::set<std::string> names;
    } cases[] = {
        {"exe,.com,; bat ;exe", {".bat", ".com", ".exe"}},
        {"", {}},
        {" , ;", {}},
        {"EXE;exe", {".EXE", ".exe"}},
        {" * ", {".*"}},
        {"*,exe", {".*", ".exe"}},
    };
    for (const auto& c : cases) {
        // ".old" is in none of the expected sets, so each case shows the splitter replaces the
        // set's contents instead of adding to them.
        std::set<std::string> names = {".old"};
        splitExtensionList(c.text, names);
        EXPECT_EQ(c.names, names) << c.text;
    }
}

TEST(SdkConfigCloneTest, CopiesEverythingButTheError)
{
    SvConfig_s* config = sv_config_create();
    // Clearing first leaves only the two servers added here, whatever built-in servers the build
    // supplies.
    sv_config_clearSvdbs(config);
    // The arguments are host, port and priority. b is added with priority 20 before a with
    // priority 10, and the copy still lists b first, so cloning keeps insertion order rather than
    // sorting by priority.
    ASSERT_EQ(SV_OK, sv_config_addSvdb(config, "b.invalid", 2, 20));
    ASSERT_EQ(SV_OK, sv_config_addSvdb(config, "a.invalid", 1, 10));
    sv_config_setProductString(config, "Product");
    sv_config_setSocksProxy(config, "socks.invalid", 1080);
    sv_config_setSocksProxyCredentials(config, "user", "password");
    sv_config_setSvdbClientIdentity(config, "installation");
    const unsigned char key[4] = {1, 2, 3, 4};
    sv_config_setMailingIdKey(config, key);
    sv_config_setIDPrefix(config, "pfx");
    int context = 0;
    sv_config_setLogContext(config, &context);
    SvMemoryCallbacks_s memory = {[](void*, std::size_t) -> void* { return nullptr; },
                                  [](void*, void*, std::size_t) -> void* { return nullptr; },
                                  [](void*, void*) {}};
    sv_config_setMemoryCallbacks(config, memory);
    // The source holds an error.
    EXPECT_EQ(SV_ERROR_INVALID_ARGUMENT, sv_config_setAntivirPort(config, 0));

    SvConfig_s* copy = sv_config_clone(config);
    ASSERT_NE(nullptr, copy);
    // The clone starts with no error and an empty error string, even though the source holds one.
    EXPECT_EQ(SV_OK, sv_config_getError(copy));
    EXPECT_STREQ("", sv_config_getErrorString(copy));
    SvSvdb_s* const* servers = sv_config_getSvdbs(copy);
    ASSERT_NE(nullptr, servers[0]);
    ASSERT_NE(nullptr, servers[1]);
    EXPECT_EQ(nullptr, servers[2]);
    EXPECT_STREQ("b.invalid", servers[0]->host);
    EXPECT_EQ(20u, servers[0]->priority);
    EXPECT_STREQ("a.invalid", servers[1]->host);
    // Different host pointers show the clone copies the strings instead of sharing the source's
    // storage, so each configuration can be destroyed on its own.
    EXPECT_NE(sv_config_getSvdbs(config)[0]->host, servers[0]->host);
    EXPECT_STREQ("Product", sv_config_getProductString(copy));
    EXPECT_STREQ("socks.invalid", sv_config_getSocksProxyHost(copy));
    EXPECT_STREQ("password", sv_config_getSocksProxyPassword(copy));
    EXPECT_STREQ("installation", sv_config_getSvdbClientIdentity(copy));
    EXPECT_EQ(0, std::memcmp(key, sv_config_getMailingIdKey(copy), 4));
    EXPECT_STREQ("pfx", sv_config_getIDPrefix(copy));
    // The log context is copied as the pointer itself, not as what it points to.
    EXPECT_EQ(&context, sv_config_getLogContext(copy));
    // The memory callbacks are copied as the same function pointers.
    EXPECT_EQ(memory.free, copy->memoryCallbacks.free);
    sv_config_destroy(config);
    sv_config_destroy(copy);
}

// The build's built-in servers: four at priorities 10, 10, 20, 20 on port
// 55555 when the build names them, none by default.
TEST(SdkConfigDefaultsTest, BuiltInServers)
{
    SvConfig_s* config = sv_config_create();
    SvSvdb_s* const* servers = sv_config_getSvdbs(config);
    // TAMRIX_SDK_SVDB_HOSTS is a build-time string, and an empty one means the server list starts
    // with its terminating null.
    if (std::string(TAMRIX_SDK_SVDB_HOSTS).empty()) {
        EXPECT_EQ(nullptr, servers[0]);
    } else {
        const std::uint32_t priorities[] = {10, 10, 20, 20};
        for (int i = 0; i < 4; ++i) {
            ASSERT_NE(nullptr, servers[i]);
            EXPECT_EQ(priorities[i], servers[i]->priority);
            EXPECT_EQ(55555, servers[i]->port);
        }
        EXPECT_EQ(nullptr, servers[4]);
    }
    sv_config_destroy(config);
}
