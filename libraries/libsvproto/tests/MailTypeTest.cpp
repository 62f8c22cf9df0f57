/*
 * Checks the mapping between internal mail types (a major and minor pair) and the protocol's
 * numeric mail-type codes, in both directions. It also covers protocol codes that map onto a
 * different internal pair, codes with no mapping, and the text names of codes. Failures come in
 * two kinds that the tests pin separately: assertions, captured as text by assertionOf, and
 * debug::InvalidArgumentException for bad codes read from the wire.
 */
#include "libsvproto/MailType.h"

#include "libdebug/Exception.h"
#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

namespace tamrix {
namespace svproto {
namespace {

using namespace base::mailtypes;
using debug::test::assertionOf;

// One row of CODES: an internal major and minor pair and the protocol code it maps to.
struct Case {
    MajorType major;
    MinorType minor;
    std::uint32_t code;
};

// Every internal type that has a code, with it.
const Case CODES[] = {
    {MAJOR_UNKNOWN, MINOR_NORMAL, 0x0000},      {MAJOR_CLEAN, MINOR_NORMAL, 0x0001},
    {MAJOR_SUSPECT, MINOR_NORMAL, 0x0002},      {MAJOR_SPAM, MINOR_NORMAL, 0x0003},
    {MAJOR_BULK, MINOR_NORMAL, 0x0004},         {MAJOR_DANGEROUS, MINOR_NORMAL, 0x0005},
    {MAJOR_CLEAN, MINOR_EMPTY, 0x0101},         {MAJOR_CLEAN, MINOR_ALMOST_EMPTY, 0x0201},
    {MAJOR_CLEAN, MINOR_EMPTY_BODY, 0x0301},    {MAJOR_CLEAN, MINOR_BOUNCE, 0x0401},
    {MAJOR_BULK, MINOR_ADVERTISEMENT, 0x8004},  {MAJOR_BULK, MINOR_PORNOGRAPHY, 0x8104},
    {MAJOR_DANGEROUS, MINOR_VIRUS, 0x0105},     {MAJOR_DANGEROUS, MINOR_ATTACHMENT, 0x0205},
    {MAJOR_DANGEROUS, MINOR_CODE, 0x0305},      {MAJOR_DANGEROUS, MINOR_IFRAME, 0x0405},
    {MAJOR_DANGEROUS, MINOR_VIRUS_OUTBREAK, 0x0505}, {MAJOR_SUSPECT, MINOR_URL, 0x8002},
    {MAJOR_SUSPECT, MINOR_URL_COUNT, 0x8102},   {MAJOR_SUSPECT, MINOR_EMAIL_COUNT, 0x8202},
    {MAJOR_SUSPECT, MINOR_SENDER, 0x8302},
};

TEST(MailTypeTest, ToProtocolAndBack)
{
    // Each row is checked both ways: the pair must give its code, the code must give back the same
    // pair, and the code must have a nonempty text.
    for (const Case& c : CODES) {
        const MailType code = toSvproto(base::MailType(c.major, c.minor));
        EXPECT_EQ(code, c.code) << c.major << "." << c.minor;
        const base::MailType back = fromSvproto(code);
        EXPECT_EQ(back.major, c.major) << c.code;
        EXPECT_EQ(back.minor, c.minor) << c.code;
        EXPECT_NE(toString(code), "");
    }
    // A pair without a code fails an assertion whose text gives the number: MINOR_USER1 appears as
    // 16, and major 6 as 6.
    EXPECT_EQ(assertionOf([] { toSvproto(base::MailType(MAJOR_SUSPECT, MINOR_USER1)); }), "unknown minor type: 16");
    EXPECT_EQ(assertionOf([] { toSvproto(base::MailType(static_cast<MajorType>(6), MINOR_NORMAL)); }),
              "unknown major type: 6");
}

// These codes read as an internal pair whose own code differs. For example, 0x0102 reads as
// MAJOR_DANGEROUS with MINOR_VIRUS, whose code in CODES is 0x0105. So converting a code to a pair
// and back does not always return the code that was read.
TEST(MailTypeTest, CodesWithoutAnInternalTypeOfTheirOwn)
{
    struct Fallback {
        std::uint32_t code;
        MajorType major;
        MinorType minor;
    };
    const Fallback fallbacks[] = {
        {0x0102, MAJOR_DANGEROUS, MINOR_VIRUS},    {0x0502, MAJOR_DANGEROUS, MINOR_VIRUS_OUTBREAK},
        {0x0501, MAJOR_CLEAN, MINOR_NORMAL},       {0x1002, MAJOR_CLEAN, MINOR_NORMAL},
        {0x1102, MAJOR_CLEAN, MINOR_NORMAL},       {0x0104, MAJOR_BULK, MINOR_NORMAL},
        {0x0007, MAJOR_SUSPECT, MINOR_NORMAL},     {0x0103, MAJOR_SPAM, MINOR_NORMAL},
        {0x0008, MAJOR_UNKNOWN, MINOR_NORMAL},     {0x020A, MAJOR_UNKNOWN, MINOR_NORMAL},
    };
    for (const Fallback& f : fallbacks) {
        const base::MailType type = fromSvproto(static_cast<MailType>(f.code));
        EXPECT_EQ(type.major, f.major) << f.code;
        EXPECT_EQ(type.minor, f.minor) << f.code;
    }
    // Codes with no mapping throw debug::InvalidArgumentException carrying the decimal code; for
    // example, 0x0106 gives "bad mail type 262". If nothing is thrown, message stays empty and the
    // comparison fails.
    for (std::uint32_t bad : {0x0006u, 0x000Bu, 0x0106u}) {
        std::string message;
        try {
            fromSvproto(static_cast<MailType>(bad));
        } catch (const debug::InvalidArgumentException& e) {
            message = e.message();
        }
        EXPECT_EQ(message, "bad mail type " + std::to_string(bad));
    }
}

TEST(MailTypeTest, Texts)
{
    EXPECT_EQ(toString(MAILTYPE_UNKNOWN_266), "unknown");
    EXPECT_EQ(toString(MAILTYPE_SUSPECT_VIRUS), "suspect.virus");
    EXPECT_EQ(toString(MAILTYPE_USER_DEFINED_CRYPTED_ATTACHMENT), "user-defined.crypted-attachment");
    EXPECT_EQ(toString(MAILTYPE_ERROR), "error");
    // 0x0103 has no text even though fromSvproto accepts it as spam; toString refuses it with an
    // assertion naming 259.
    EXPECT_EQ(assertionOf([] { toString(static_cast<MailType>(0x0103)); }), "unknown mail type: 259");

    EXPECT_EQ(toMailType("unknown"), MAILTYPE_UNKNOWN);
    EXPECT_EQ(toMailType("bulk.porn"), MAILTYPE_BULK_PORN);
    EXPECT_EQ(toMailType("blocked"), MAILTYPE_BLOCKED);
    // Text lookup is case-sensitive, so "Spam" is refused and quoted in the assertion. The round
    // trip below includes codes such as 0x0502, 0x0104 and 0x0007, which have texts although they
    // have no internal pair of their own.
    EXPECT_EQ(assertionOf([] { toMailType("Spam"); }), "unknown mail type: `Spam'");
    // Every text names its code.
    for (std::uint32_t code : {0x0001u, 0x0201u, 0x0502u, 0x8302u, 0x0104u, 0x0405u, 0x0007u})
        EXPECT_EQ(toMailType(toString(static_cast<MailType>(code))), code);
}

} // namespace
} // namespace svproto
} // namespace tamrix
