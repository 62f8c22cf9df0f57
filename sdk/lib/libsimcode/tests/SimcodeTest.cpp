// Text and binary similarity codes: the transition table, the trigram
// counts, the threshold and bit order of the code, the masks, the guard
// against a code that reads as an image code, and merging accumulators.
// No packaged Nilsimsa exists to compare with; the two fixed codes below
// were worked out from the published update by a separate implementation.
#include "libsimcode/BinarySimcodeCalculator.h"
#include "libsimcode/Nilsimsa.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tamrix;
using namespace tamrix::simcode;

namespace {

// Bytes are fed as unsigned char, so bytes above 127 reach feed as 128 to 255. A new accumulator
// is built on each call, so no test shares a window.
Nilsimsa fed(const std::string& bytes)
{
    Nilsimsa nilsimsa;
    for (unsigned char c : bytes)
        nilsimsa.feed(c);
    return nilsimsa;
}

// Reads two hex digits at a time. A trailing odd digit is dropped because the loop needs i + 1 <
// size, so "abc" gives the single byte 0xab.
std::string fromHex(const std::string& hex)
{
    std::string bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

} // namespace

// A set of 256 distinct values from 0 to 255 proves the table is a permutation of all byte values.
TEST(NilsimsaTest, TransitionTableIsThePublishedPermutation)
{
    const std::uint32_t start[] = {0x02, 0xD6, 0x9E, 0x6F, 0xF9, 0x1D, 0x04, 0xAB};
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(start[i], SHUFFLE_TABLE[i]);
    std::set<std::uint32_t> values(SHUFFLE_TABLE, SHUFFLE_TABLE + 256);
    EXPECT_EQ(256u, values.size());
    EXPECT_EQ(0u, *values.begin());
    EXPECT_EQ(255u, *values.rbegin());
}

TEST(NilsimsaTest, TrigramTotalsByInputLength)
{
    // From the fifth byte on, each byte adds 8 trigrams, so for n ≥ 5 the total is 8n − 28. For 7
    // bytes that gives 56 − 28 = 28.
    const std::uint32_t totals[] = {0, 0, 0, 1, 4, 12, 20, 28};
    for (std::size_t length = 0; length < 8; ++length) {
        const Nilsimsa nilsimsa = fed(std::string("abcdefgh").substr(0, length));
        EXPECT_EQ(totals[length], nilsimsa.accumulator().total()) << length;
        EXPECT_EQ(length, nilsimsa.inputSize());
    }
    // A repeated byte still counts 8 per byte, since the count depends on positions, not on
    // distinct values: 8000 − 28 = 7972.
    EXPECT_EQ(8u * 1000 - 28, fed(std::string(1000, 'z')).accumulator().total());
}

TEST(NilsimsaTest, KnownCodes)
{
    EXPECT_EQ("db20010228290a3908212860e74ac145355088ab60c600d186100003aeb4b002",
              fed("The quick brown fox jumps over the lazy dog").simcode().toString());
    std::string bytes;
    for (int c = 1; c < 200; ++c)
        bytes.push_back(static_cast<char>(c));
    EXPECT_EQ("5acb49256528182243901604f185163067ef87ae2940d966153092351c03821f", fed(bytes).simcode().toString());
}

TEST(NilsimsaTest, ShortInputsGiveTheZeroCode)
{
    // Fewer than three bytes make no trigram, so no counter is set and the code is zero. Three
    // bytes make one trigram and a non-zero code.
    for (const std::string text : {"", "a", "ab"})
        EXPECT_EQ(sdkbase::Fingerprint::ZERO, fed(text).simcode()) << text;
    EXPECT_NE(sdkbase::Fingerprint::ZERO, fed("abc").simcode());
}

TEST(NilsimsaTest, FewCountersSetEveryNonZeroBucket)
{
    // 10 bytes make at most 60 trigrams, so at least 196 counters are 0 and
    // the threshold is 1.
    const Nilsimsa nilsimsa = fed("sparse-txt");
    EXPECT_EQ(1u, nilsimsa.accumulator().median());
    const sdkbase::Fingerprint code = nilsimsa.simcode();
    for (unsigned int i = 0; i < 256; ++i)
        EXPECT_EQ(nilsimsa.accumulator().get(static_cast<std::uint8_t>(i)) > 0,
                  code.isSet(static_cast<std::uint8_t>(i)))
            << i;
}

TEST(NilsimsaTest, EqualCountersGiveTheZeroCode)
{
    // The threshold the code uses goes one above a run of equal counters
    // that fills the middle.
    sdkbase::Histogram histogram;
    for (unsigned int i = 0; i < 256; ++i)
        histogram.add(static_cast<std::uint8_t>(i), 5);
    EXPECT_EQ(6u, histogram.median());
    // A bucket's bit is set only when its count reaches the threshold, so with counts of 5 against
    // 6 every bit stays clear.
    EXPECT_EQ(sdkbase::Fingerprint::ZERO, histogram.fingerprint(histogram.median()));
}

TEST(NilsimsaTest, MergeCountsNoTrigramAcrossTheBorder)
{
    Nilsimsa merged = fed("abcdef");
    merged.merge(fed("ghijkl"));
    // Each six-byte part gives 20 trigrams, so the merge holds 40. The joined twelve bytes give 8
    // × 12 − 28 = 68 because trigrams across the border count there.
    EXPECT_EQ(2u * 20, merged.accumulator().total());
    EXPECT_EQ(12u, merged.inputSize());
    EXPECT_LT(merged.accumulator().total(), fed("abcdefghijkl").accumulator().total());

    // The window stays this accumulator's: feeding on continues "abcdef".
    for (unsigned char c : std::string("xyz"))
        merged.feed(c);
    const Nilsimsa first = fed("abcdefxyz");
    const Nilsimsa second = fed("ghijkl");
    // Bucket by bucket, the merged counters must equal "abcdefxyz" plus "ghijkl", which holds only
    // if feeding after the merge continues from "abcdef".
    for (unsigned int i = 0; i < 256; ++i) {
        const std::uint8_t bucket = static_cast<std::uint8_t>(i);
        EXPECT_EQ(first.accumulator().get(bucket) + second.accumulator().get(bucket),
                  merged.accumulator().get(bucket))
            << i;
    }
}

TEST(BinarySimcodeTest, TextMaskIgnoresBlanksAndPunctuation)
{
    BinarySimcodeCalculator spaced(TEXT_MASK);
    const std::string a = "Hello,   World!\r\n\tNumber 123 -- \"caf\xC3\xA9\" \xA0\xFF.";
    spaced.consume(a.data(), a.size());
    BinarySimcodeCalculator packed(TEXT_MASK);
    const std::string b = "HelloWorldNumber123caf\xC3\xA9";
    packed.consume(b.data(), b.size());
    // Every byte of the packed string passes the mask, so consumedChars is its full size, and the
    // spaced string must filter down to the same count.
    EXPECT_EQ(b.size(), packed.consumedChars());
    EXPECT_EQ(packed.consumedChars(), spaced.consumedChars());
    EXPECT_EQ(packed.finish(), spaced.finish());

    BinarySimcodeCalculator otherCase(TEXT_MASK);
    const std::string c = "helloworldnumber123caf\xC3\xA9";
    otherCase.consume(c.data(), c.size());
    // Letters of both cases pass the mask unfolded, so a change of case changes the code.
    EXPECT_NE(packed.finish(), otherCase.finish());
}

TEST(BinarySimcodeTest, Masks)
{
    int text = 0;
    int binary = 0;
    for (int c = 0; c < 256; ++c) {
        text += TEXT_MASK.isSet(static_cast<std::uint8_t>(c));
        binary += BINARY_MASK.isSet(static_cast<std::uint8_t>(c));
    }
    // The 32 and the 94 match the ranges 0x80 to 0x9F and 0xA1 to 0xFE, whose ends are checked
    // below. BINARY_MASK's 254 are all bytes but 0x00 and 0xFF.
    EXPECT_EQ(10 + 26 + 26 + 32 + 94, text);
    EXPECT_EQ(254, binary);
    for (int c : {0x20, 0x2E, 0x7F, 0xA0, 0xFF, 0x00})
        EXPECT_FALSE(TEXT_MASK.isSet(static_cast<std::uint8_t>(c))) << c;
    for (int c : {0x80, 0x9F, 0xA1, 0xFE})
        EXPECT_TRUE(TEXT_MASK.isSet(static_cast<std::uint8_t>(c))) << c;
    EXPECT_FALSE(BINARY_MASK.isSet(0x00));
    EXPECT_FALSE(BINARY_MASK.isSet(0xFF));
}

TEST(BinarySimcodeTest, ACodeReadingAsAnImageCodeLosesBit224)
{
    // Nine bytes whose raw code has "EXT" in bytes 28 to 30.
    const std::string data = fromHex("2392d9ce4225dc7a2d");
    BinarySimcodeCalculator calculator(BINARY_MASK);
    calculator.consume(data.data(), data.size());
    const sdkbase::Fingerprint raw = calculator.nilsimsa().simcode();
    // ASSERT stops the test here, since every later check compares against a raw code that must
    // read as extended.
    ASSERT_TRUE(raw.isExtended());
    const sdkbase::Fingerprint code = calculator.finish();
    EXPECT_FALSE(code.isExtended());
    // Bit 224 is the lowest bit of byte 28 (28 × 8), so clearing it lowers that byte by one and
    // moves the distance by one.
    EXPECT_EQ(raw[28] - 1, code[28]);
    EXPECT_FALSE(code.isSet(224));
    EXPECT_EQ(1u, raw.distance(code));

    BinarySimcodeCalculator ordinary(BINARY_MASK);
    ordinary.consume("abcdefgh", 8);
    // A code that does not read as extended leaves finish equal to the raw code.
    EXPECT_EQ(ordinary.nilsimsa().simcode(), ordinary.finish());
}
