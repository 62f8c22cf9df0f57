// Histograms: the balanced median, the mean, and the code they make, where
// a zero counter never sets its bit.
#include "libsdkbase/Histogram.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace tamrix;
using sdkbase::Fingerprint;
using sdkbase::Histogram;

TEST(HistogramTest, BalancedMedianAndTheBitsItSets)
{
    struct Case {
        const char* name;
        std::uint32_t (*counter)(unsigned int bucket);
        std::uint32_t median;
        unsigned int bits;
    };
    const Case cases[] = {
        // The middle run of zeros reaches both ends: raised, no bit set.
        {"all zero", [](unsigned int) { return 0u; }, 1, 0},
        {"all different", [](unsigned int i) { return i; }, 128, 128},
        // 72 zeros at or above the middle, 128 below: raised past 0.
        {"200 zeros, 56 fives", [](unsigned int i) { return i < 200 ? 0u : 5u; }, 1, 56},
        // 128 fives at or above the middle, 28 below: 5 itself.
        {"100 zeros, 156 fives", [](unsigned int i) { return i < 100 ? 0u : 5u; }, 5, 156},
    };
    for (const Case& c : cases) {
        Histogram histogram;
        for (unsigned int i = 0; i < 256; ++i)
            histogram.add(static_cast<std::uint8_t>(i), c.counter(i));
        EXPECT_EQ(histogram.median(), c.median) << c.name;
        const Fingerprint code = histogram.fingerprint(histogram.median());
        EXPECT_EQ(code.bits(), c.bits) << c.name;
        for (unsigned int i = 0; i < 256; ++i)
            EXPECT_EQ(code.isSet(static_cast<std::uint8_t>(i)),
                      histogram.get(static_cast<std::uint8_t>(i)) >= c.median &&
                          histogram.get(static_cast<std::uint8_t>(i)) != 0)
                << c.name << " bit " << i;
    }

    Histogram all;
    for (unsigned int i = 0; i < 256; ++i)
        all.add(static_cast<std::uint8_t>(i), i);
    const Fingerprint upper = all.fingerprint(128);
    EXPECT_FALSE(upper.isSet(127));
    EXPECT_TRUE(upper.isSet(128));
    EXPECT_TRUE(upper.isSet(255));
}

TEST(HistogramTest, ZeroCounterNeverSetsItsBit)
{
    Histogram empty;
    EXPECT_EQ(empty.mean(), 0u);
    EXPECT_TRUE(empty.fingerprint(0).empty());
    EXPECT_TRUE(empty.fingerprint(empty.median()).empty());

    // A total of 255 has a mean of 0: exactly the buckets hit set their bits.
    Histogram sparse;
    sparse.add(3);
    sparse.add(200, 254);
    EXPECT_EQ(sparse.total(), 255u);
    EXPECT_EQ(sparse.mean(), 0u);
    const Fingerprint code = sparse.fingerprint(sparse.mean());
    EXPECT_EQ(code.bits(), 2u);
    EXPECT_TRUE(code.isSet(3));
    EXPECT_TRUE(code.isSet(200));

    // 512 makes a mean of 2: a bucket holding 1 no longer counts.
    sparse.add(7, 257);
    EXPECT_EQ(sparse.mean(), 2u);
    EXPECT_FALSE(sparse.fingerprint(sparse.mean()).isSet(3));
}

TEST(HistogramTest, CountersAndTotalWrapModulo32Bits)
{
    Histogram histogram;
    histogram.add(9, 0xffffffffu);
    histogram.add(9, 2);
    EXPECT_EQ(histogram.get(9), 1u);
    EXPECT_EQ(histogram.total(), 1u);
}
