// Numbers, byte classes and case stay those of the C locale under a host
// locale with a decimal comma and Latin-1 letters and blanks.
#include "TestSupport.h"

#include "libcss/Convert.h"
#include "libcss/NamedRgbColor.h"
#include "libcss/Parse.h"
#include "libcss/Shims.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

#if defined(__SANITIZE_ADDRESS__)
#define CSS_TEST_LSAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define CSS_TEST_LSAN 1
#endif
#endif
#ifdef CSS_TEST_LSAN
#include <sanitizer/lsan_interface.h>
#endif

using namespace tamrix;
using namespace tamrix::css;

namespace {

// A German Latin-1 locale made for the test, or null where it cannot be made.
locale_t germanLatin1Locale()
{
    const std::string dir = std::string(TAMRIX_TEST_BINARY_DIR) + "/latin1-locale";
    const std::string name = "de_DE.ISO-8859-1";
    const std::string command = "mkdir -p '" + dir + "' && (test -d '" + dir + "/" + name +
                                "' || timeout 60 localedef -i de_DE -f ISO-8859-1 '" + dir + "/" +
                                name + "') >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return nullptr;
    const char* old = std::getenv("LOCPATH");
    const std::string saved = old ? old : "";
    setenv("LOCPATH", dir.c_str(), 1);
#ifdef CSS_TEST_LSAN
    // The C library keeps its parsed copy of LOCPATH.
    __lsan_disable();
#endif
    locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
#ifdef CSS_TEST_LSAN
    __lsan_enable();
#endif
    if (old)
        setenv("LOCPATH", saved.c_str(), 1);
    else
        unsetenv("LOCPATH");
    return locale;
}

} // namespace

TEST(LocaleTest, CLocaleRulesUnderAGermanLatin1Locale)
{
    const locale_t locale = germanLatin1Locale();
    if (!locale)
        GTEST_SKIP() << "no de_DE.ISO-8859-1 locale could be made (localedef and locale sources needed)";
    const locale_t previous = uselocale(locale);
    ASSERT_EQ(std::strtod("1,5", nullptr), 1.5) << "the decimal comma is not in effect";
    ASSERT_TRUE(std::isalpha(0xC4) && std::tolower(0xC4) == 0xE4) << "Latin-1 classes are not in effect";

    EXPECT_EQ(toFontSize("1.5em"), 5);
    EXPECT_EQ(toFontSize("0.75em"), 2);
    EXPECT_EQ(test::outcome([] { toFontSize("1,5em"); }), "InvalidArgument: not a number");
    EXPECT_EQ(toFontSize("12.5pt"), 3);

    // 0xC4 is neither lowered nor a letter; 0xA0 (a blank to some C libraries)
    // is part of a word.
    PropertyMap properties;
    readProperties("COLOR\xC4: Red\xC4; x:\xA0y", properties);
    EXPECT_EQ(test::dump(properties), "{'color\xC4': 'red\xC4', 'x': '\xA0y'}");
    RuleMap rules;
    readRules("\xC4P\xA0{X:Y}", rules);
    EXPECT_EQ(test::dump(rules), "{'\xC4p\xA0': 'x:y'}");
    RgbColor color;
    EXPECT_FALSE(NamedRgbColor::instance().find("R\xC9" "D", color));
    EXPECT_EQ(toFontSize("\xC4small"), 2) << "a Latin-1 letter does not start a size word";

    StyleMap styles;
    EXPECT_TRUE(parseStylesheet("P { FONT-SIZE: 1.5EM; COLOR: RGB(10%,20%,30%) }", styles));
    EXPECT_EQ(test::dump(styles), "{'p': fg(25, 51, 76) size 5}");

    uselocale(previous);
    freelocale(locale);
}
