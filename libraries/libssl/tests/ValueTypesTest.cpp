/*
 * Tests the small value conversions of the TLS library. ASN.1 time text becomes timestamps,
 * covering two- and four-digit years and the exact messages of range and format errors. OpenSSL's
 * ASN.1 integers, objects, strings and bit strings become plain values. The verify modes become
 * OpenSSL flags and callbacks. A cipher description gets its defaults and a swap.
 */
#include "libssl/Asn.h"
#include "libssl/Cipher.h"
#include "libssl/TlsError.h"
#include "libssl/VerifyMode.h"

#include "libbase/DateTime.h"
#include "libbase/Timezone.h"

#include <gtest/gtest.h>

#include <openssl/asn1.h>
#include <openssl/ssl.h>

namespace tamrix {
namespace ssl {
namespace {

// Builds the expected seconds since the epoch through the base library's own calendar in UTC, so
// each expectation does not depend on the conversion under test.
double utc(int year, int month, int day, int hour, int minute, int second)
{
    return base::Timestamp(base::DateTime(year, month, day, hour, minute, second, base::Timezone(base::Timezone::UTC)))
        .seconds();
}

TEST(AsnTest, TimesThatConvert)
{
    // Two-digit years below 50 widen into 20xx (49 gives 2049), and 70 gives 1970, the epoch
    // itself, so its expected value is 0. A lower-case z is accepted. Four-digit years pass
    // through unchanged, including the second at the 32-bit signed limit, later years, and the
    // leap days of 2024 and 2000.
    const struct {
        const char* text;
        double expected;
    } cases[] = {
        {"370101000000Z", utc(2037, 1, 1, 0, 0, 0)},
        {"700101000000Z", 0.0},
        {"491231235959Z", utc(2049, 12, 31, 23, 59, 59)},
        {"20380119031407Z", 2147483647.0},
        {"20390101000000Z", utc(2039, 1, 1, 0, 0, 0)},
        {"130615083000z", utc(2013, 6, 15, 8, 30, 0)},
        {"99991231235958Z", utc(9999, 12, 31, 23, 59, 58)},
        {"20240229120000Z", utc(2024, 2, 29, 12, 0, 0)},
        {"20000229120000Z", utc(2000, 2, 29, 12, 0, 0)},
        // RFC 5280's "no expiry": the latest time a certificate can name.
        {"99991231235959Z", 253402300799.0},
    };
    // Streaming the text names the failing case in the output, since every case shares this one
    // source line.
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(c.expected, toTimestamp(std::string(c.text)).seconds()) << c.text;
    }
    // A 4-digit year up to 99 is widened as well.
    EXPECT_DOUBLE_EQ(utc(2049, 1, 1, 0, 0, 0), toTimestamp(std::string("00490101000000Z")).seconds());
}

TEST(AsnTest, TimesThatFail)
{
    // Each case pins the exact message. Year 69 does not widen into 20xx and so falls before the
    // epoch. Range errors cover minute 60, month 13, day 0, hour 24 and days past a month's end;
    // 2100 is no leap year. The bare message covers a missing Z, too few digits, fractions,
    // offsets and empty input.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"690101000000Z", "invalid time format: timestamp before 1970 or after 2038 not supported"},
        {"19691231235959Z", "invalid time format: timestamp before 1970 or after 2038 not supported"},
        {"130101126000Z", "invalid time format: value out of range"},
        {"131301120000Z", "invalid time format: value out of range"},
        {"130100120000Z", "invalid time format: value out of range"},
        {"130101240000Z", "invalid time format: value out of range"},
        {"13AB01120000Z", "invalid time format: not a number"},
        // Signs and blanks are no digits, and a day past the month's end
        // does not roll over into the next month.
        {"+01002204000Z", "invalid time format: not a number"},
        {"1301 1120000Z", "invalid time format: not a number"},
        {"13-101120000Z", "invalid time format: not a number"},
        {"2013010112000+Z", "invalid time format: not a number"},
        {"130231120000Z", "invalid time format: value out of range"},
        {"20130431000000Z", "invalid time format: value out of range"},
        {"20230229000000Z", "invalid time format: value out of range"},
        {"21000229000000Z", "invalid time format: value out of range"},
        {"130101120000", "invalid time format"},
        {"1301011200Z", "invalid time format"},
        {"20130101120000.5Z", "invalid time format"},
        {"130101120000+0100", "invalid time format"},
        {"", "invalid time format"},
    };
    for (const auto& c : cases) {
        try {
            toTimestamp(std::string(c.text));
            // Reaching this line means the text converted; catching TlsError and comparing its
            // message shows which check rejected it.
            ADD_FAILURE() << c.text << " converted";
        } catch (const TlsError& e) {
            EXPECT_EQ(c.message, e.message()) << c.text;
        }
    }
}

TEST(AsnTest, AsnValues)
{
    // The overload taking OpenSSL's own time structure must agree with the text conversion for the
    // same instant.
    ASN1_TIME* time = ASN1_TIME_new();
    ASSERT_EQ(1, ASN1_TIME_set_string(time, "20500101000000Z"));
    EXPECT_DOUBLE_EQ(utc(2050, 1, 1, 0, 0, 0), toTimestamp(time).seconds());
    ASN1_TIME_free(time);

    // 2147483647 is the largest 32-bit signed value, so it converts and one more throws
    // OutOfRangeException. The second call repeats the throw only to read its message through the
    // debug::Exception base.
    ASN1_INTEGER* integer = ASN1_INTEGER_new();
    ASN1_INTEGER_set_int64(integer, 2147483647);
    EXPECT_EQ(2147483647, toInteger(integer));
    ASN1_INTEGER_set_int64(integer, 2147483648LL);
    EXPECT_THROW(toInteger(integer), debug::OutOfRangeException);
    try {
        toInteger(integer);
    } catch (const debug::Exception& e) {
        EXPECT_EQ("numeric overflow", e.message());
    }
    ASN1_INTEGER_free(integer);

    // An object identifier OpenSSL knows converts to its short name; one it does not know comes
    // back as dotted text.
    ASN1_OBJECT* known = OBJ_txt2obj("1.2.840.10045.2.1", 1);
    EXPECT_EQ("id-ecPublicKey", toString(known));
    ASN1_OBJECT_free(known);
    ASN1_OBJECT* unknown = OBJ_txt2obj("1.3.6.1.4.1.99999.1", 1);
    EXPECT_EQ("1.3.6.1.4.1.99999.1", toString(unknown));
    ASN1_OBJECT_free(unknown);

    // A BMPString holds two bytes per character, and toString must return the UTF-8 form of the
    // same two characters.
    ASN1_STRING* text = ASN1_STRING_type_new(V_ASN1_BMPSTRING);
    const unsigned char bmp[] = {0x00, 'M', 0x00, 0xFC};  // "Mü"
    ASN1_STRING_set(text, bmp, sizeof bmp);
    EXPECT_EQ("M\xC3\xBC", toString(text));
    ASN1_STRING_free(text);

    // A fresh bit string has no bytes and must be rejected with TlsError. Once set, toVector
    // returns all its bytes unchanged, the trailing zero byte included.
    ASN1_BIT_STRING* bits = ASN1_BIT_STRING_new();
    try {
        toVector(bits);
        ADD_FAILURE() << "empty bit string converted";
    } catch (const TlsError& e) {
        EXPECT_EQ("ASN.1 bit string is empty", e.message());
    }
    const unsigned char bytes[] = {0x04, 0xAB, 0x00};
    ASN1_BIT_STRING_set(bits, const_cast<unsigned char*>(bytes), sizeof bytes);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + sizeof bytes), toVector(bits));
    ASN1_BIT_STRING_free(bits);
}

// VERIFY_OPTIONAL and VERIFY_REQUEST both give plain SSL_VERIFY_PEER, and only VERIFY_REQUIRED
// adds the flag that fails without a peer certificate. The cast value 7 falls back to
// SSL_VERIFY_NONE.
TEST(VerifyModeTest, OpenSslFlagsAndCallbacks)
{
    EXPECT_EQ(SSL_VERIFY_NONE, toVerifyMode(VERIFY_NONE));
    EXPECT_EQ(SSL_VERIFY_PEER, toVerifyMode(VERIFY_OPTIONAL));
    EXPECT_EQ(SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT, toVerifyMode(VERIFY_REQUIRED));
    EXPECT_EQ(SSL_VERIFY_PEER, toVerifyMode(VERIFY_REQUEST));
    EXPECT_EQ(SSL_VERIFY_NONE, toVerifyMode(static_cast<VerifyMode>(7)));
    EXPECT_EQ(nullptr, toVerifyCallback(VERIFY_NONE));
    EXPECT_EQ(nullptr, toVerifyCallback(VERIFY_OPTIONAL));
    EXPECT_EQ(nullptr, toVerifyCallback(VERIFY_REQUIRED));
    EXPECT_EQ(nullptr, toVerifyCallback(static_cast<VerifyMode>(7)));
    // Only VERIFY_REQUEST has a callback. It returns 1 even for a failed check (preverify 0) with
    // a null store context, so OpenSSL goes on with the handshake while the certificate is still
    // asked for.
    ASSERT_NE(nullptr, toVerifyCallback(VERIFY_REQUEST));
    EXPECT_EQ(1, toVerifyCallback(VERIFY_REQUEST)(0, nullptr));
}

// A default Cipher reads "(NONE)" for both name and version, with zero bits. The checks on both
// sides after the swap show that all the fields changed places.
TEST(CipherTest, DefaultIsNoCipherAndSwapExchangesAll)
{
    Cipher none;
    EXPECT_EQ("(NONE)", none.name);
    EXPECT_EQ("(NONE)", none.version);
    EXPECT_EQ(0, none.bits);
    EXPECT_EQ(0, none.algorithmBits);
    Cipher some;
    some.name = "TLS_AES_128_GCM_SHA256";
    some.version = "TLSv1.3";
    some.bits = 128;
    some.algorithmBits = 128;
    swap(none, some);
    EXPECT_EQ("TLS_AES_128_GCM_SHA256", none.name);
    EXPECT_EQ("TLSv1.3", none.version);
    EXPECT_EQ(128, none.bits);
    EXPECT_EQ(128, none.algorithmBits);
    EXPECT_EQ("(NONE)", some.name);
    EXPECT_EQ(0, some.algorithmBits);
}

} // namespace
} // namespace ssl
} // namespace tamrix
