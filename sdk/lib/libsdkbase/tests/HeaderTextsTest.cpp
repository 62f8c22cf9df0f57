// The classification header texts of every major type, the unknown type
// shown as clean, and a type outside the enumeration refused.
#include "libsdkbase/HeaderTexts.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <string>

namespace tamrix {
namespace sdkbase {
namespace {

// Builds a mail type from a raw major number so that values outside the enumeration, such as 6,
// can be passed. The minor type is fixed at MINOR_NORMAL.
base::MailType majorOnly(std::uint32_t major)
{
    return base::MailType(static_cast<base::mailtypes::MajorType>(major), base::mailtypes::MINOR_NORMAL);
}

TEST(HeaderTextsTest, EachMajorTypeHasItsWordAndSentence)
{
    // Each long header is its sentence followed by this note, which names the information page.
    const std::string note = std::string(" (visit ") + HEADER_INFORMATION_PAGE + " for further information)";
    // Majors 0 and 1 share the clean word and sentence.
    const struct {
        std::uint32_t major;
        const char* word;
        const char* sentence;
    } cases[] = {
        {0, "clean", "This mail is considered clean"},
        {1, "clean", "This mail is considered clean"},
        {2, "suspect", "This mail is considered suspect"},
        {3, "spam", "This mail is identified as spam"},
        {4, "bulk", "This mail is sent in bulk"},
        {5, "dangerous", "This mail contains potentially dangerous content"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.major);
        EXPECT_EQ(c.word, toShortHeader(majorOnly(c.major)));
        EXPECT_EQ(c.sentence + note, toLongHeader(majorOnly(c.major)));
    }
    // The minor type plays no part.
    const base::MailType virus(base::mailtypes::MAJOR_DANGEROUS, base::mailtypes::MINOR_VIRUS);
    EXPECT_EQ("dangerous", toShortHeader(virus));
}

TEST(HeaderTextsTest, MajorTypeOutsideTheEnumerationFails)
{
    // Both functions share one signature, so the loop checks that each refuses major 6 with the
    // same assertion text.
    for (auto text : {toShortHeader, toLongHeader}) {
        try {
            text(majorOnly(6));
            FAIL() << "no failure";
        } catch (const debug::AssertionFailed& e) {
            EXPECT_NE(std::string(e.what()).find("invalid major mail type"), std::string::npos) << e.what();
        }
    }
}

} // namespace
} // namespace sdkbase
} // namespace tamrix
