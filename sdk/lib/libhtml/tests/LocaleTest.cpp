/*
 * Checks that tag names, entity names, attribute names and tag lookup stay ASCII-only while the
 * thread's C locale is Latin-1. The locale is compiled with localedef into the build directory and
 * loaded through LOCPATH, and the test is skipped when that fails.
 */
#include "TestSupport.h"

#include "libhtml/DocumentParser.h"

#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <locale.h>
#include <string>

using namespace tamrix;
using namespace tamrix::html;
using namespace tamrix::html::test;

namespace {

// A Latin-1 locale made for the test, or null where it cannot be made.
locale_t latin1Locale()
{
    // The compiled locale is kept, so later runs find its directory and skip localedef.
    const std::string dir = std::string(TAMRIX_TEST_BINARY_DIR) + "/latin1-locale";
    const std::string name = "de_DE.ISO-8859-1";
    const std::string command = "mkdir -p '" + dir + "' && (test -d '" + dir + "/" + name +
                                "' || timeout 60 localedef -i de_DE -f ISO-8859-1 '" + dir + "/" +
                                name + "') >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0)
        return nullptr;
    // LOCPATH is set only around newlocale and is then restored, or removed if it was unset
    // before.
    const char* old = std::getenv("LOCPATH");
    const std::string saved = old ? old : "";
    setenv("LOCPATH", dir.c_str(), 1);
    locale_t locale = newlocale(LC_ALL_MASK, name.c_str(), nullptr);
    if (old)
        setenv("LOCPATH", saved.c_str(), 1);
    else
        unsetenv("LOCPATH");
    return locale;
}

} // namespace

TEST(LocaleTest, ClassesAndCaseStayAsciiUnderALatin1Locale)
{
    const locale_t locale = latin1Locale();
    if (!locale)
        GTEST_SKIP() << "no Latin-1 locale could be made (localedef and locale sources needed)";
    ASSERT_TRUE(isalpha_l(0xC4, locale));
    // uselocale affects only this thread; the isalpha check proves that the ctype functions now
    // treat 0xC4 as a letter.
    const locale_t previous = uselocale(locale);
    ASSERT_TRUE(std::isalpha(0xC4)) << "the locale is not in effect";

    // A Latin-1 letter ends a tag name and an entity name.
    Recorder recorder;
    EXPECT_EQ(recorder.run("<b\xC4>"), std::vector<std::string>{"open(b,[\xC4=])"});
    DocumentParser parser;
    // The entity name stops before 0xC4, which leaves that text unchanged, while "&Auml;" decodes
    // to 0xC4.
    EXPECT_EQ(dumpDocument(parser.parse("<b\xC4>x</b> &\xC4uml; &Auml;")),
              "DOCUMENT{B{\"x\"} \" &\xC4uml; \xC4\"}");
    // Names that differ only in a Latin-1 letter's case are two names.
    Node node(P);
    node.attribute("\xC4") = "1";
    node.attribute("\xE4") = "2";
    EXPECT_EQ(node.attributes().size(), 2u);
    EXPECT_EQ(Node::nameToType("\xC4"), UNKNOWN);
    EXPECT_EQ(Node::nameToType("tbody"), TBODY);

    uselocale(previous);
    freelocale(locale);
}
