// The defaults of the engine's records, and copies of the configuration
// that share nothing with their source.
#include "libengine/EngineConfig.h"
#include "libengine/ScanRequest.h"

#include <gtest/gtest.h>

using namespace tamrix;
using namespace tamrix::engine;

// A default request has empty or zero fields, a null memory manager, and both the content and the
// virus scanner set.
TEST(ScanRequestTest, DefaultsWantNothingAndAllowBothScanners)
{
    const ScanRequest request;
    EXPECT_EQ(0u, request.mailSize);
    EXPECT_TRUE(request.features.empty());
    EXPECT_EQ(0, request.clientAddress.port());
    EXPECT_TRUE(request.mailFrom.empty());
    EXPECT_TRUE(request.rcptTos.empty());
    EXPECT_EQ(nullptr, request.memoryManager);
    EXPECT_TRUE(request.uniqueId.empty());
    EXPECT_TRUE(request.results.empty());
    EXPECT_TRUE(request.scanners.isSet(SCANNER_CONTENT));
    EXPECT_TRUE(request.scanners.isSet(SCANNER_VIRUS));
    // The whole flag set is compared, not only the two bits. Any further scanner set by default
    // would fail this check even though both isSet checks above pass.
    base::BitFlags<Scanner, 32> both(SCANNER_CONTENT);
    both.set(SCANNER_VIRUS);
    EXPECT_EQ(both, request.scanners);
    EXPECT_EQ(0u, request.spamRate);
    EXPECT_EQ(0u, request.answerId);
    EXPECT_TRUE(request.partAnswerIds.empty());
}

TEST(ScanResultTest, DefaultsAreAnUnknownFindingOfNoFeature)
{
    const ScanResult result;
    EXPECT_TRUE(result.features.empty());
    EXPECT_TRUE(result.mimeId.empty());
    EXPECT_EQ(base::mailtypes::MAJOR_UNKNOWN, result.type.major);
    EXPECT_EQ(base::mailtypes::MINOR_NORMAL, result.type.minor);
    EXPECT_EQ(0, result.reasonId);
    EXPECT_EQ(0u, result.counter);
    EXPECT_TRUE(result.detail.empty());
    EXPECT_FALSE(result.certified);
}

// Virus scanning starts enabled, but scanAlways is off, no extensions are listed and the pool size
// is 0.
TEST(EngineConfigTest, DefaultsEnableVirusScanningWithNothingToScan)
{
    const EngineConfig config;
    EXPECT_TRUE(config.workDirectory.empty());
    EXPECT_TRUE(config.dangerousExtensions.empty());
    EXPECT_FALSE(config.enableGtube);
    EXPECT_FALSE(config.plainTextConverterFlag);
    EXPECT_FALSE(config.htmlConverterFlag);
    EXPECT_TRUE(config.idPrefix.empty());

    EXPECT_TRUE(config.antivir.enabled);
    EXPECT_FALSE(config.antivir.scanAlways);
    EXPECT_TRUE(config.antivir.extensions.empty());
    EXPECT_EQ(0u, config.antivir.maxPoolSize);
    // The SAVAPI record keeps its own defaults.
    EXPECT_EQ(antivirus::AviraSavapiConfig::DEFAULT_ADDRESS.port(), config.antivir.savapi.address.port());
    // Only the port of the default address is compared, next to the retry count.
    EXPECT_EQ(antivirus::AviraSavapiConfig::DEFAULT_RETRIES, config.antivir.savapi.retries);
}

// Copy construction and copy assignment must each give sets that later changes on either side do
// not reach.
TEST(EngineConfigTest, CopyOwnsItsExtensionSets)
{
    EngineConfig source;
    source.dangerousExtensions = {"exe", "scr"};
    source.antivir.extensions = {"zip"};
    source.idPrefix = "gw1-";

    EngineConfig copy(source);
    EXPECT_EQ(source.dangerousExtensions, copy.dangerousExtensions);
    EXPECT_EQ(source.antivir.extensions, copy.antivir.extensions);
    EXPECT_EQ("gw1-", copy.idPrefix);

    // If the copy shared the source's set, the source would read {bat, scr} after these two calls
    // instead of {exe, scr}.
    copy.dangerousExtensions.insert("bat");
    copy.dangerousExtensions.erase("exe");
    copy.antivir.extensions.clear();
    EXPECT_EQ((std::set<std::string>{"exe", "scr"}), source.dangerousExtensions);
    EXPECT_EQ((std::set<std::string>{"zip"}), source.antivir.extensions);

    // Default-constructed first, so the next line runs copy assignment rather than the copy
    // constructor.
    EngineConfig assigned;
    assigned = source;
    // Clearing the source after assignment must leave the assigned object's set whole.
    source.dangerousExtensions.clear();
    EXPECT_EQ((std::set<std::string>{"exe", "scr"}), assigned.dangerousExtensions);
}
