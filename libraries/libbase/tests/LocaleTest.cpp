// The text helpers keep the rules of the "C" locale under host locales that
// break protocol text: Turkish (ISO-8859-9: "I" lowers to a dotless i, "i"
// uppers to a dotted I) and German Latin-1 (0xC4 is a letter that lowers to
// 0xE4); both write numbers with a decimal comma.
#include "libbase/Convert.h"
#include "libbase/DateTime.h"
#include "libbase/StringTools.h"
#include "libbase/tests/support/TestLocale.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <map>
#include <string>

using namespace tamrix;
using namespace tamrix::base;
using tamrix::test::ThreadLocale;

namespace {

// A locale to build: the source name and the charmap it is compiled with.
struct HostLocale {
    const char* source;
    const char* charmap;
};

const HostLocale HOST_LOCALES[] = {{"tr_TR", "ISO-8859-9"}, {"de_DE", "ISO-8859-1"}};

// Runs check under each host locale, made the thread's locale.
template <class F>
void underEachHostLocale(F check)
{
    for (const HostLocale& host : HOST_LOCALES) {
        const locale_t locale =
            tamrix::test::makeTestLocale(std::string(TAMRIX_TEST_BINARY_DIR) + "/locales", host.source, host.charmap);
        // A host without localedef or the locale sources cannot build the locale, so the whole
        // test is skipped rather than failed.
        if (!locale)
            GTEST_SKIP() << "no " << host.source << "." << host.charmap
                         << " locale could be made (localedef and locale sources needed)";
        {
            SCOPED_TRACE(host.source);
            ThreadLocale use(locale);
            // These asserts prove the host locale really took hold, so a passing check means the
            // helpers ignored the locale, not that it was never in effect.
            ASSERT_EQ(std::strtod("1,5", nullptr), 1.5) << "the decimal comma is not in effect";
            ASSERT_TRUE(std::tolower('I') == 0xFD || std::tolower(0xC4) == 0xE4)
                << "the locale's letters are not in effect";
            // check runs inside this scope so that ThreadLocale is gone before freelocale releases
            // the locale it was given.
            check();
        }
        freelocale(locale);
    }
}

// Returns the message of the InvalidArgumentException that strtof throws for text, or "no
// exception" if the text parses.
std::string notANumber(const std::string& text)
{
    try {
        strtof<double>(text);
    } catch (const debug::InvalidArgumentException& e) {
        return e.message();
    }
    return "no exception";
}

} // namespace

TEST(LocaleTest, CaseAndBlanksOfProtocolTextStayAscii)
{
    underEachHostLocale([] {
        EXPECT_EQ(lowercase("MAIL FROM:<INFO@EXAMPLE.TR>"), "mail from:<info@example.tr>");
        EXPECT_EQ(uppercase("quit ehlo"), "QUIT EHLO");
        std::string text = "LIST";
        lowercaseInPlace(text);
        EXPECT_EQ(text, "list");
        uppercaseInPlace(text);
        EXPECT_EQ(text, "LIST");
        // Bytes above 127 are no letters.
        EXPECT_EQ(lowercase("\xC4\xDD"), "\xC4\xDD");
        EXPECT_EQ(uppercase("\xE4\xFD"), "\xE4\xFD");

        EXPECT_TRUE(equalNoCase("MAIL", "mail"));
        EXPECT_EQ(compareNoCase("I", "i"), 0);
        EXPECT_FALSE(equalNoCase("\xC4", "\xE4"));
        EXPECT_TRUE(startsWithNoCase("RCPT TO:<a@b>", "rcpt to:"));
        EXPECT_TRUE(endsWithNoCase("MAIL.EXAMPLE.TR", ".tr"));
        const std::string header = "Content-TYPE";
        // "TYPE" starts after the eight characters of "Content-", so the match is at offset 8.
        EXPECT_EQ(findNoCase(header, "type") - header.begin(), 8);

        std::map<std::string, int, LessNoCase> keywords = {{"mail", 1}, {"list", 2}};
        EXPECT_EQ(keywords.count("MAIL"), 1u);
        EXPECT_EQ(keywords.count("LIST"), 1u);
        // Under the German locale 0xC4 and 0xE4 are one letter in two cases, yet LessNoCase must
        // keep them apart, which gives four keys.
        keywords["\xC4"] = 3;
        keywords["\xE4"] = 4;
        EXPECT_EQ(keywords.size(), 4u) << "names that differ in a Latin-1 letter's case are two names";

        EXPECT_FALSE(IsSpace()(0xA0));
        EXPECT_EQ(normalizeSpace(" a\xA0 b "), "a\xA0 b");

        // Day, month and zone names.
        const DateTime date = DateTime::parse("FRI, 16 MAR 2012 i", "%a, %d %b %Y %z", DateTime());
        // "i" is the letter that Turkish rules upper to a dotted I; the zone must still print as a
        // plain "I", with its offset of nine hours.
        EXPECT_EQ(date.format("%Y-%m-%d %Z"), "2012-03-16 I");
        EXPECT_EQ(date.offset, 9 * 3600);
    });
}

TEST(LocaleTest, NumbersKeepTheDecimalPoint)
{
    underEachHostLocale([] {
        EXPECT_EQ(strtof<double>("1.5"), 1.5);
        EXPECT_EQ(strtof<float>("-0.25"), -0.25f);
        EXPECT_EQ(strtof<double>("1e3"), 1000.0);
        EXPECT_EQ(notANumber("1,5"), "not a number");
        EXPECT_EQ(notANumber("\xA0" "1"), "not a number");
        EXPECT_EQ(ftostr<double>(2.5, 2, 0), "2.50");
        EXPECT_EQ(ftostr<float>(1.5f, 1, 5), "  1.5");
        // 1000000000 seconds leave 40 after whole minutes (16666666 minutes make 999999960), and
        // the .25 fraction prints to two places.
        EXPECT_EQ(DateTime::parse("1000000000.25", "%q", DateTime()).format("%S.%2f"), "40.25");
        // strtod still reads the comma, so the formatting calls above left the thread's locale as
        // it was.
        EXPECT_EQ(std::strtod("1,5", nullptr), 1.5) << "the thread's own locale is back after formatting";
    });
}
