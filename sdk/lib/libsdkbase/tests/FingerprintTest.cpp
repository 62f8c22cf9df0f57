// Fingerprints: the text form and its failures, the bit layout that every
// installation must share, the extended marker and the byte order.
#include "libsdkbase/Fingerprint.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

using namespace tamrix;
using sdkbase::Fingerprint;

namespace {

// The message of the failure of parsing text, or "" when it parses.
std::string parseFailure(const std::string& text)
{
    // Only the constructor can throw here. Returning its message lets each case check the exact
    // reason, and a parse that succeeds yields "", matching the accepted case.
    try {
        Fingerprint code(text);
        return "";
    } catch (const debug::Exception& e) {
        return e.message();
    }
}

} // namespace

TEST(FingerprintTest, TextOfTheWrongLengthOrWithoutDigitsIsRefused)
{
    struct Case {
        std::string text;
        const char* failure;
    };
    // Lengths 63 and 65 sit just either side of the 64 digits for 32 bytes. The bad-digit cases
    // keep length 64, so only the digit check can fail: a bad pair at the start, one at the end, a
    // space inside.
    const Case cases[] = {
        {"", "wrong number of digits"},
        {std::string(63, '0'), "wrong number of digits"},
        {std::string(65, '0'), "wrong number of digits"},
        {"zz" + std::string(62, '0'), "not a number"},
        {std::string(62, '0') + "0g", "not a number"},
        {std::string(30, '0') + " 1" + std::string(32, '0'), "not a number"},
        {std::string(64, '0'), ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseFailure(c.text), c.failure) << c.text;
    // These check the exception's type, not just its message.
    EXPECT_THROW(Fingerprint(std::string(63, 'f')), debug::InvalidArgumentException);
    EXPECT_THROW(Fingerprint("xx" + std::string(62, 'f')), debug::InvalidArgumentException);
}

TEST(FingerprintTest, TextRoundTripsByteZeroFirst)
{
    // Byte i comes from digits 2i and 2i+1: "01" gives byte 0 = 0x01, digits 14 and 15 "EF" give
    // byte 7 = 0xef, and the last pair "0F" gives byte 31.
    const std::string upper = "0123456789ABCDEFFEDCBA9876543210000102030405060708090A0B0C0D0E0F";
    const Fingerprint code(upper);
    EXPECT_EQ(code[0], 0x01);
    EXPECT_EQ(code[7], 0xef);
    EXPECT_EQ(code[31], 0x0f);
    std::string lower = upper;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Upper-case input is accepted, but toString writes lower case, so the comparison uses the
    // folded copy.
    EXPECT_EQ(code.toString(), lower);
    EXPECT_EQ(Fingerprint(code.toString()), code);

    Fingerprint ten;
    ten[0] = 10;
    // Byte 0 holding 10 prints as "0a", and the 31 zero bytes as 62 zeros.
    EXPECT_EQ(ten.toString(), "0a" + std::string(62, '0'));

    // The raw form keeps zero bytes.
    const std::string raw = ten.binary();
    ASSERT_EQ(raw.size(), 32u);
    // '\n' is the byte value 10.
    EXPECT_EQ(raw[0], '\n');
    EXPECT_EQ(raw.substr(1), std::string(31, '\0'));
}

TEST(FingerprintTest, BitsCountFromTheLeastSignificantBitOfByteZero)
{
    EXPECT_EQ(Fingerprint::FULL.bits(), 256u);
    EXPECT_TRUE(Fingerprint::ZERO.empty());
    // ZERO and FULL differ in every one of the 256 bits.
    EXPECT_EQ(Fingerprint::ZERO.distance(Fingerprint::FULL), 256u);
    EXPECT_EQ(Fingerprint::FULL.toString(), std::string(64, 'f'));

    Fingerprint code;
    // Bit n sits in byte n / 8 at position n % 8 from the least significant bit: 9 gives byte 1 =
    // 0x02, 255 gives byte 31 = 0x80.
    code.set(0);
    code.set(9);
    code.set(255);
    EXPECT_EQ(code[0], 0x01);
    EXPECT_EQ(code[1], 0x02);
    EXPECT_EQ(code[31], 0x80);
    EXPECT_EQ(code.bits(), 3u);
    EXPECT_TRUE(code.isSet(9));
    EXPECT_FALSE(code.isSet(8));
    EXPECT_EQ(code.distance(Fingerprint::ZERO), 3u);

    code.unset(9);
    EXPECT_EQ(code[1], 0);
    EXPECT_FALSE(code.empty());

    Fingerprint other = Fingerprint::FULL;
    // After the swap, code holds FULL and other holds bits 0 and 255, since 9 was unset.
    other.swap(code);
    EXPECT_EQ(code, Fingerprint::FULL);
    EXPECT_EQ(other.bits(), 2u);
    other.clear();
    EXPECT_TRUE(other.empty());
}

TEST(FingerprintTest, ExtendedMarkerIsBytes28To30Only)
{
    // The last byte is tried as 0, 'X' and 255 to show byte 31 plays no part in the marker.
    for (const int last : {0, int('X'), 255}) {
        Fingerprint code;
        code[28] = 'E';
        code[29] = 'X';
        code[30] = 'T';
        code[31] = static_cast<std::uint8_t>(last);
        EXPECT_TRUE(code.isExtended()) << last;
        code[30] = 'U';
        EXPECT_FALSE(code.isExtended()) << last;
    }
    EXPECT_FALSE(Fingerprint::ZERO.isExtended());
}

TEST(FingerprintTest, CodesOrderByUnsignedBytesFromByteZero)
{
    Fingerprint high;
    // 0x80 against 0x7f decides the order at byte 0, even though low's byte 31 is 0xff.
    high[0] = 0x80;
    Fingerprint low;
    low[0] = 0x7f;
    low[31] = 0xff;
    // A signed comparison would put 0x80 first.
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);
    EXPECT_TRUE(Fingerprint::ZERO < low);
    EXPECT_FALSE(low < low);
    EXPECT_NE(low, high);
}
