/*
 * Checks the feature texts, the scan-feature conversion and the failures on numbers outside the
 * enumeration, comparing scan results as hexadecimal bit masks.
 */
#include "policy/Feature.h"

#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace policy {
namespace {

using debug::test::assertionOf;

uint32_t word(const base::BitFlags<sdkbase::types::ScanFeature, 32>& flags)
{
    uint32_t value = 0;
    // Each feature's numeric value becomes its bit; for example, spam 0 and HI 4 give 0x11.
    for (sdkbase::types::ScanFeature feature : flags)
        value |= uint32_t(1) << static_cast<int>(feature);
    return value;
}

Features allSeven()
{
    Features features;
    for (int n = FEATURE_SPAM; n <= FEATURE_HI; ++n)
        features.set(static_cast<Feature>(n));
    return features;
}

TEST(PolicyFeatureTest, SetTexts)
{
    EXPECT_EQ("Features()", toString(Features()));
    // Arguments given in reverse order still print in ascending order, since the set text follows
    // bit order.
    EXPECT_EQ("Features(FEATURE_SPAM | FEATURE_VIRUS)", toString(FEATURE_VIRUS | FEATURE_SPAM));
    EXPECT_EQ("Features(FEATURE_SPAM | FEATURE_VIRUS | FEATURE_OUTBREAK | FEATURE_FREEZING | FEATURE_NOC | "
              "FEATURE_SPAMTRAP | FEATURE_HI)",
              toString(allSeven()));
    EXPECT_EQ("FEATURE_HI", toString(FEATURE_HI));
}

TEST(PolicyFeatureTest, ScanFeatureConversion)
{
    struct Case {
        Features features;
        uint32_t scan;
    };
    // Bit 7 lies outside the enumeration and must be dropped, leaving only spam's 0x01.
    Features bit7(FEATURE_SPAM);
    bit7.set(static_cast<Feature>(7));
    // 0x17 is bits 0, 1, 2 and 4, that is spam, virus, outbreak and HI; the other three features
    // give nothing.
    const Case cases[] = {
        {Features(), 0x00},
        {allSeven(), 0x17},
        {FEATURE_FREEZING | FEATURE_NOC | FEATURE_SPAMTRAP, 0x00},
        {Features(FEATURE_SPAM), 0x01},
        {Features(FEATURE_VIRUS), 0x02},
        {Features(FEATURE_OUTBREAK), 0x04},
        {Features(FEATURE_HI), 0x10},
        {bit7, 0x01},
    };
    // Bit 7 is masked out of the message text, since printing it would hit the invalid-feature
    // assertion.
    for (const Case& c : cases)
        EXPECT_EQ(c.scan, word(toScanFeatures(c.features))) << toString(c.features & ~Features(static_cast<Feature>(7)));
}

TEST(PolicyFeatureTest, FeaturesOutsideTheEnumerationAreProgrammingErrors)
{
    EXPECT_EQ("invalid feature", assertionOf([] { toString(static_cast<Feature>(7)); }));
    EXPECT_EQ("invalid feature", assertionOf([] { toString(static_cast<Feature>(-1)); }));
    Features withBit31(FEATURE_SPAM);
    withBit31.set(static_cast<Feature>(31));
    EXPECT_EQ("invalid feature", assertionOf([&] { toString(withBit31); }));
}

} // namespace
} // namespace policy
} // namespace sorvane
} // namespace tamrix
