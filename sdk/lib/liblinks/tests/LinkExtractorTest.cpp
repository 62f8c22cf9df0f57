// The extractors as one table of texts and the typed links they give:
// telephone numbers under the three code pages, and the regex extractor's
// windows around its marks; then the normalisation of found links.
#include "LinksTestSupport.h"

#include "liblinks/LinkInLinkExtractor.h"
#include "liblinks/NumberLinkExtractor.h"
#include "liblinks/RegexLinkExtractor.h"

#include <gtest/gtest.h>

#include <functional>

using namespace tamrix;
using namespace tamrix::links;
using namespace tamrix::links_test;

namespace {

// One row of the table: the extractor factory, the limit passed to variablesWithLimit, the input,
// and the links expected in the whole set afterwards. Any before entry must therefore reappear in
// expected.
struct ExtractorCase {
    const char* name;
    // Builds the extractor from the variables.
    std::function<base::SharedPtr<LinkExtractor>(const sdkbase::DynamicVariableContainer&)> make;
    int limit;
    // "YYYY" stands for the year the number extractor refuses.
    std::string text;
    // Already in the set before the search.
    Links before;
    Links expected;
};

// Each factory returns SharedPtr<LinkExtractor> explicitly, so the number and regex factories
// share one std::function type in the table.
std::function<base::SharedPtr<LinkExtractor>(const sdkbase::DynamicVariableContainer&)>
numbers(NumberLinkExtractor::Codepage codepage)
{
    return [codepage](const sdkbase::DynamicVariableContainer& variables) {
        return base::SharedPtr<LinkExtractor>(base::make_shared<NumberLinkExtractor>(variables, codepage));
    };
}

std::function<base::SharedPtr<LinkExtractor>(const sdkbase::DynamicVariableContainer&)>
windowed(const std::string& mark, unsigned long before, unsigned long after, const std::string& link)
{
    // Captures by value because the factory is called long after windowed returns; both regexes
    // are compiled anew on every call.
    return [=](const sdkbase::DynamicVariableContainer& variables) {
        return base::SharedPtr<LinkExtractor>(base::make_shared<RegexLinkExtractor>(
            svproto::URI_TYPE_WEB, variables, base::Regex(mark), before, after, base::Regex(link)));
    };
}

// Asks a default UTF-8 number extractor for the year it refuses, so the cases follow the clock
// rather than a fixed value.
std::string currentYear()
{
    const sdkbase::DynamicVariableContainer variables;
    return NumberLinkExtractor(variables, NumberLinkExtractor::UTF8).year();
}

std::string withYear(std::string text)
{
    // Only the first YYYY is replaced, and a text without one comes back unchanged, since withYear
    // is applied to every case.
    const std::size_t at = text.find("YYYY");
    if (at != std::string::npos)
        text.replace(at, 4, currentYear());
    return text;
}

// Short names for the code pages that the table uses.
const NumberLinkExtractor::Codepage UTF8 = NumberLinkExtractor::UTF8;
const NumberLinkExtractor::Codepage KOI8R = NumberLinkExtractor::KOI8R;
const NumberLinkExtractor::Codepage WIN1251 = NumberLinkExtractor::WIN1251;

// Built on the first call, kept as a function-local static and handed out by reference.
const std::vector<ExtractorCase>& extractorCases()
{
    // Trace of "the limit counts only new texts": the mark [a-z] is first found at 0, and the link
    // "ab" covers it. The set already holds that text as EMAIL, so insert reports nothing new and
    // added stays 0. The search resumes at 2, finds the mark at 3 and inserts "cd", making added
    // 1. That equals the limit, so "ef" is never taken.
    static const std::vector<ExtractorCase> cases = {
        // Telephone numbers, default tuning.
        {"international form", numbers(UTF8), 32, "call 0049 (0)123-456 789", {}, {{PHONE, "00490123456789"}}},
        {"single blanks", numbers(UTF8), 32, "tel 123 45 67", {}, {{PHONE, "1234567"}}},
        {"four digits", numbers(UTF8), 32, "12 34", {}, {}},
        {"24 digits", numbers(UTF8), 32, "111111111111111111111111", {}, {{PHONE, "111111111111111111111111"}}},
        {"25 digits", numbers(UTF8), 32, "1111111111111111111111111", {}, {}},
        {"the current year", numbers(UTF8), 32, "YYYY5678", {}, {}},
        {"letters as digits", numbers(UTF8), 32, "I23456789O", {}, {{PHONE, "234567890"}}},
        {"Cyrillic O under Windows-1251", numbers(WIN1251), 32, "1234\x35\xCE\x35" "67", {},
         {{PHONE, "123450567"}}},
        {"the same bytes under KOI8-R", numbers(KOI8R), 32, "1234\x35\xCE\x35" "67", {}, {{PHONE, "12345567"}}},
        {"KOI8-R letter O", numbers(KOI8R), 32, "1234\x35\xEF\x35" "67", {}, {{PHONE, "123450567"}}},
        {"UTF-8 look-alikes", numbers(UTF8), 32, "123\xD0\x97" "45\xD0\xBE" "67", {}, {{PHONE, "123345067"}}},
        {"UTF-8 look-alikes of 4 and 6", numbers(UTF8), 32, "1\xD1\x87" "2\xD0\x91" "345", {},
         {{PHONE, "1426345"}}},
        {"continuation and NUL bytes cost nothing", numbers(UTF8), 32,
         std::string("123\x80\x80\x80\x80\0\0\0" "4567", 14), {}, {{PHONE, "1234567"}}},
        {"NUL bytes cost under Windows-1251", numbers(WIN1251), 32, std::string("123\0\0\0" "4567", 10), {}, {}},
        {"semicolon without blank", numbers(UTF8), 32, "1234567;8901234", {}, {{PHONE, "12345678901234"}}},
        {"semicolon with blank", numbers(UTF8), 32, "1234567; 8901234", {},
         {{PHONE, "1234567"}, {PHONE, "8901234"}}},
        {"comma last in the buffer", numbers(UTF8), 32, "1234567,", {}, {{PHONE, "1234567"}}},
        {"Cyrillic I ends a long number", numbers(UTF8), 32, "1234567\xD0\x98" "7654321", {},
         {{PHONE, "1234567"}, {PHONE, "7654321"}}},
        {"small Cyrillic I under Windows-1251", numbers(WIN1251), 32, "1234567\xE8" "7654321", {},
         {{PHONE, "1234567"}, {PHONE, "7654321"}}},
        {"Cyrillic I inside a short number", numbers(UTF8), 32, "123\xD0\x98" "4567", {}, {{PHONE, "1234567"}}},
        {"three costly characters end a number", numbers(UTF8), 32, "123abc4567", {}, {}},
        {"a long run ends at any non-digit", numbers(UTF8), 32, "1234567890x1234567", {},
         {{PHONE, "1234567"}, {PHONE, "1234567890"}}},
        {"limit of new numbers", numbers(UTF8), 2, "1234567 abc 2345678 abc 3456789", {},
         {{PHONE, "1234567"}, {PHONE, "2345678"}}},
        {"a known number is not new", numbers(UTF8), 2, "1234567 abc 2345678 abc 3456789",
         {{EMAIL, "1234567"}}, {{EMAIL, "1234567"}, {PHONE, "2345678"}, {PHONE, "3456789"}}},
        {"limit 0", numbers(UTF8), 0, "1234567", {}, {}},

        // Windows around marks.
        {"empty buffer", windowed("#", 50, 50, "[a-z#]+"), 32, "", {}, {}},
        {"limit 0 takes nothing", windowed("#", 50, 50, "[a-z#]+"), 0, "ab#cd", {}, {}},
        {"mark at offset 10", windowed("#", 50, 50, "[a-z#]+"), 32, "abcdefghij#klm", {},
         {{WEB, "abcdefghij#klm"}}},
        {"window start stops at the mark's distance", windowed("#", 3, 50, "[a-z#]+"), 32, "abcdefghij#klm", {},
         {{WEB, "hij#klm"}}},
        {"a link before the mark is passed over", windowed("#", 50, 50, "[a-z]+(#[a-z]+)?"), 32, "ab cd#ef", {},
         {{WEB, "cd#ef"}}},
        {"a link after the mark gives nothing", windowed("#", 50, 50, "[a-z]+"), 32, "# ab # cd", {}, {}},
        {"two marks in one link", windowed("\\.", 50, 50, "[a-z.]+"), 32, "a.b.c d.e", {},
         {{WEB, "a.b.c"}, {WEB, "d.e"}}},
        {"a link longer than its window", windowed("#", 50, 4, "#[a-z]+"), 32, "#abcdefgh", {}, {{WEB, "#abc"}}},
        {"the limit counts only new texts", windowed("[a-z]", 50, 50, "[a-z]+"), 1, "ab cd ef",
         {{EMAIL, "ab"}}, {{EMAIL, "ab"}, {WEB, "cd"}}},
    };
    // Trace of "a link before the mark is passed over": the mark is at 5. The link regex first
    // matches "ab" at 0, which ends before the mark, so start moves to 1, and "b" then moves it to
    // 2. The next match, "cd#ef", covers the mark and is taken.
    return cases;
}

} // namespace

// Each case gets fresh variables, a fresh extractor and a set seeded with its before links. The
// expected list is compared against the whole set, so a text that was already known keeps its
// seeded type.
TEST(LinkExtractorTest, TextsGiveTypedLinks)
{
    for (const ExtractorCase& c : extractorCases()) {
        SCOPED_TRACE(c.name);
        const sdkbase::DynamicVariableContainer variables = variablesWithLimit(c.limit);
        const base::SharedPtr<LinkExtractor> extractor = c.make(variables);
        LinkSet set;
        for (const auto& link : c.before)
            set.insert(svproto::Uri(link.first, link.second));
        const std::string text = withYear(c.text);
        extractor->search(text.data(), text.size(), set);
        EXPECT_EQ(c.expected, listOf(set));
    }
}

TEST(LinkExtractorTest, YearIsTheCurrentOne)
{
    const std::string year = currentYear();
    ASSERT_EQ(4u, year.size());
    // Comparing as strings works as a numeric check here because both sides have four digits.
    EXPECT_GE(year, std::string("2024"));
    // looksLikeADate is expected to find the year inside a longer digit run and to reject a run
    // that lacks it.
    EXPECT_TRUE(looksLikeADate("12" + year + "34", year));
    EXPECT_FALSE(looksLikeADate("1234567", "2025"));
}

TEST(LinkExtractorTest, UnknownCodepageIsAnAssertion)
{
    const sdkbase::DynamicVariableContainer variables;
    // The cast value is accepted at construction; only search raises debug::AssertionFailed, with
    // the message checked below.
    const NumberLinkExtractor extractor(variables, static_cast<NumberLinkExtractor::Codepage>(7));
    LinkSet set;
    try {
        extractor.search("1234567", 7, set);
        // Reached only if search returned normally, and FAIL ends the test there.
        FAIL() << "no exception";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_STREQ("unknown charset", e.what());
    }
}

TEST(LinkExtractorTest, LimitComesFromTheTuningVariable)
{
    const sdkbase::DynamicVariableContainer defaults;
    // With default variables the limit is 32, the value most table rows pass as well.
    EXPECT_EQ(32u, NumberLinkExtractor(defaults, NumberLinkExtractor::UTF8).limit());
    EXPECT_EQ(7u, NumberLinkExtractor(variablesWithLimit(7), NumberLinkExtractor::UTF8).limit());
}

TEST(LinkExtractorTest, FinishLowerCasesBeforeTheFirstSlash)
{
    const sdkbase::DynamicVariableContainer variables;
    const RegexLinkExtractor extractor(svproto::URI_TYPE_WEB, variables, base::Regex("x"), 0, 0, base::Regex("x"));
    // Only the part before the first slash changes. Without a slash the whole text is lower-cased,
    // a leading slash leaves everything as it is, and non-ASCII bytes are never changed.
    EXPECT_EQ("ab.cd/Ef", extractor.finish("AB.CD/Ef"));
    EXPECT_EQ("john@example.com", extractor.finish("John@Example.COM"));
    EXPECT_EQ("/Path", extractor.finish("/Path"));
    EXPECT_EQ("\xC3\x89t\xC3\xA9", extractor.finish("\xC3\x89t\xC3\xA9"));
}

TEST(LinkExtractorTest, LinkInLinkFinishDecodesOnceThenLowerCases)
{
    const sdkbase::DynamicVariableContainer variables;
    const LinkInLinkExtractor extractor(variables, base::Regex("x"), 0, 0, base::Regex("x"));
    // The link-in-link extractor is typed as a web link.
    EXPECT_EQ(static_cast<std::uint32_t>(svproto::URI_TYPE_WEB), static_cast<std::uint32_t>(extractor.type()));
    // finish decodes each complete %XX escape once, then lower-cases before the first slash, so a
    // slash produced by decoding bounds the lower-casing: "Ab%2Fcd%41" keeps its final A. "%2541"
    // gives "%41" without a second pass, and incomplete or non-hex escapes stay as written.
    const std::pair<std::string, std::string> cases[] = {
        {"Ab%2Fcd%41", "ab/cdA"},
        {"Ab%4", "ab%4"},
        {"ab%zz", "ab%zz"},
        {"%2541", "%41"},
        {"%", "%"},
        {"%4A%4a", "jj"},
        {"Host%2ECOM/%5A", "host.com/Z"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.second, extractor.finish(c.first)) << c.first;
}

TEST(LinkExtractorTest, CleanupsRunInOrderWithBackReferences)
{
    const sdkbase::DynamicVariableContainer variables;
    RegexLinkExtractor extractor(svproto::URI_TYPE_WEB, variables, base::Regex("#"), 50, 50,
                                 base::Regex("[A-Za-z]+#[A-Za-z]+"));
    // Both marks yield a link. "ab#cd" becomes "ab-cd" by the first cleanup and "ab+cd" by the
    // second. "EF#GH" has no lower-case letter before # for the first cleanup, so only finish
    // changes it, which shows the cleanups run before lower-casing.
    extractor.addCleanup(base::Regex("([a-z])#"), "\\1-");
    extractor.addCleanup(base::Regex("-"), "+");
    EXPECT_EQ((Links{{WEB, "ab+cd"}, {WEB, "ef#gh"}}), listOf(searched(extractor, "ab#cd EF#GH")));
}
