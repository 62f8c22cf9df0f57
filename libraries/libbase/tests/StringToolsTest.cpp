/*
 * Tests the string helpers: character predicates, case-insensitive comparison and search, prefix
 * and suffix tests, case mapping, trimming, replacement, splitting, joining, space normalisation,
 * word wrapping, hex coding and unique ids. Case folding touches ASCII letters only, and bytes
 * above 127 pass through unchanged. Bad input surfaces as debug exceptions. invalidArgument turns
 * an InvalidArgumentException into its message, and a broken precondition throws AssertionFailed.
 */
#include "libbase/StringTools.h"

#include "libdebug/Exception.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <list>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

using namespace tamrix;
using namespace tamrix::base;

namespace {

// The largest count, passed as the limit wherever every occurrence should be handled.
const uint64_t ALL = std::numeric_limits<uint64_t>::max();

using Strings = std::vector<std::string>;

// Runs f and returns the message of the InvalidArgumentException it throws, or "no exception" when
// it returns normally. Any other exception passes through to the test.
template <class F>
std::string invalidArgument(F f)
{
    try {
        f();
    } catch (const debug::InvalidArgumentException& e) {
        return e.message();
    }
    return "no exception";
}

} // namespace

TEST(StringToolsTest, Constants)
{
    EXPECT_EQ(WHITESPACE, " \t\r\n");
    EXPECT_TRUE(EMPTY_STRING.empty());
}

TEST(StringToolsTest, Predicates)
{
    const IsSpace isSpace;
    for (int c : {' ', '\t', '\n', '\v', '\f', '\r'})
        EXPECT_TRUE(isSpace(c)) << c;
    // Non-breaking and next-line bytes are not spaces, and neither are negative codes or codes
    // above 255, not even 256 + ' ', whose low byte is a space.
    for (int c : {int('a'), 0, 0xa0, 0x85, -1, -96, 256 + ' '})
        EXPECT_FALSE(isSpace(c)) << c;

    const IsAscii isAsciiChar;
    EXPECT_TRUE(isAsciiChar(0));
    EXPECT_TRUE(isAsciiChar(127));
    EXPECT_FALSE(isAsciiChar(128));
    EXPECT_FALSE(isAsciiChar(-1));

    // A positive int of 0xe9 finds the set's byte 0xe9, so the set's bytes are read as unsigned.
    const AnyOf anyOf(",;\xe9");
    EXPECT_TRUE(anyOf(','));
    EXPECT_TRUE(anyOf(';'));
    EXPECT_TRUE(anyOf(0xe9));
    EXPECT_FALSE(anyOf('\xe9')); // a negative code is never one of them
    EXPECT_FALSE(anyOf('.'));
    // An empty set matches no character.
    EXPECT_FALSE(AnyOf("")(','));

    EXPECT_TRUE(EqualNoCase()('a', 'A'));
    EXPECT_FALSE(EqualNoCase()('a', 'b'));
    // Only ASCII letters fold.
    EXPECT_FALSE(EqualNoCase()('\xe9', '\xc9'));
}

TEST(StringToolsTest, CompareNoCase)
{
    EXPECT_LT(compareNoCase("abc", "ABD"), 0);
    EXPECT_EQ(compareNoCase("ab", "AB"), 0);
    // When one string is a prefix of the other, the result is the length difference: 3 - 2 = 1,
    // and 0 - 4 = -4.
    EXPECT_EQ(compareNoCase("abc", "ab"), 1);
    EXPECT_EQ(compareNoCase("", "abcd"), -4);
    // Bytes compare unsigned: a byte above 127 sorts after the letters.
    EXPECT_GT(compareNoCase("\xe9", "z"), 0);
    // '_' lies between the upper- and lower-case letters; folding to lower
    // case puts it before them.
    EXPECT_LT(compareNoCase("_", "A"), 0);

    // Keys that differ only in case are one key. The spelling inserted first stays as the key,
    // while later assignments replace the value, so both "Content-Type" writes land on one entry
    // that holds 2.
    std::map<std::string, int, LessNoCase> map;
    map["Content-Type"] = 1;
    map["CONTENT-TYPE"] = 2;
    map["From"] = 3;
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map["content-type"], 2);
    EXPECT_EQ(map.begin()->first, "Content-Type");
}

TEST(StringToolsTest, PrefixSuffixAndEquality)
{
    EXPECT_TRUE(startsWith("", ""));
    EXPECT_TRUE(startsWith("abc", ""));
    EXPECT_TRUE(startsWith("abc", "ab"));
    EXPECT_FALSE(startsWith("abc", "Ab"));
    EXPECT_FALSE(startsWith("ab", "abc"));
    EXPECT_TRUE(endsWith("abc", "bc"));
    EXPECT_FALSE(endsWith("bc", "abc"));
    EXPECT_TRUE(endsWith("abc", ""));

    EXPECT_TRUE(startsWithNoCase("MAIL FROM:", "mail from"));
    EXPECT_FALSE(startsWithNoCase("MAI", "mail"));
    EXPECT_TRUE(endsWithNoCase("", ""));
    EXPECT_TRUE(endsWithNoCase("anything", ""));
    EXPECT_TRUE(endsWithNoCase("host.EXAMPLE.com", ".example.COM"));
    EXPECT_FALSE(endsWithNoCase("com", ".com"));

    EXPECT_TRUE(equalNoCase("Mail", "MAIL"));
    EXPECT_FALSE(equalNoCase("Mail", "Mails"));
    EXPECT_FALSE(equalNoCase("Mails", "Mail"));
    EXPECT_TRUE(equalNoCase("", ""));
}

TEST(StringToolsTest, FindNoCase)
{
    const std::string subject = "Content-Type";
    // The match starts at offset 8, past "Content-".
    EXPECT_EQ(findNoCase(subject, "TYPE") - subject.begin(), 8);
    EXPECT_TRUE(findNoCase(subject, "types") == subject.end());
    // An empty needle matches at the start, even though nothing is searched.
    EXPECT_TRUE(findNoCase(subject, "") == subject.begin());
    const std::string empty;
    EXPECT_TRUE(findNoCase(empty, "a") == empty.end());

    std::string mutableSubject = "xxAbAB";
    // On a non-const string the result is a mutable iterator, so the match can be written through.
    std::string::iterator found = findNoCase(mutableSubject, "ab");
    ASSERT_EQ(found - mutableSubject.begin(), 2);
    *found = 'Z';
    EXPECT_EQ(mutableSubject, "xxZbAB");
    // A needle longer than the rest of the subject gives end().
    EXPECT_TRUE(findNoCase(mutableSubject, "abc") == mutableSubject.end());
}

TEST(StringToolsTest, AsciiAndCaseMapping)
{
    EXPECT_TRUE(isAscii(""));
    // NUL and 0x7f both count as ASCII; only bytes above 127 fail.
    EXPECT_TRUE(isAscii(std::string("a\0\x7f", 3)));
    EXPECT_FALSE(isAscii("caf\xc3\xa9"));

    EXPECT_EQ(lowercase("MiXeD 1-\xc9"), "mixed 1-\xc9");
    EXPECT_EQ(uppercase("MiXeD 1-\xe9"), "MIXED 1-\xe9");
    std::string s = "AbC";
    lowercaseInPlace(s);
    EXPECT_EQ(s, "abc");
    uppercaseInPlace(s);
    EXPECT_EQ(s, "ABC");
}

TEST(StringToolsTest, Trimming)
{
    EXPECT_EQ(trim("  x  ", WHITESPACE), "x");
    EXPECT_EQ(trim("\r\n\t x y \t\r\n", WHITESPACE), "x y");
    EXPECT_EQ(trim("--x-", "-"), "x");
    EXPECT_EQ(trimLeft("   ", WHITESPACE), "");
    EXPECT_EQ(trimRight("   ", WHITESPACE), "");
    EXPECT_EQ(trim("", WHITESPACE), "");
    EXPECT_EQ(trimLeft("  x  ", WHITESPACE), "x  ");
    EXPECT_EQ(trimRight("  x  ", WHITESPACE), "  x");
    // Vertical tab and form feed are not in WHITESPACE.
    EXPECT_EQ(trim("\vx\f", WHITESPACE), "\vx\f");

    std::string s = " a ";
    // An empty set trims nothing.
    trimRightInPlace(s, "");
    EXPECT_EQ(s, " a ");
    trimLeftInPlace(s, "");
    EXPECT_EQ(s, " a ");
    trimInPlace(s, WHITESPACE);
    EXPECT_EQ(s, "a");
    s = " \t ";
    trimInPlace(s, WHITESPACE);
    EXPECT_EQ(s, "");
    s = "xx.yy.";
    trimRightInPlace(s, ".");
    EXPECT_EQ(s, "xx.yy");
    // Only leading characters from the set go; the inner 'x' run ends at the '.'.
    trimLeftInPlace(s, "x");
    EXPECT_EQ(s, ".yy");
}

TEST(StringToolsTest, ReplaceAndRemove)
{
    // Inserted text is not searched again.
    EXPECT_EQ(replace("aaa", "a", "aa", ALL), std::make_pair(uint64_t(3), std::string("aaaaaa")));
    // A limit of 1 replaces only the first occurrence.
    EXPECT_EQ(replace("a-b-c", "-", "--", 1), std::make_pair(uint64_t(1), std::string("a--b-c")));
    EXPECT_EQ(replace("abc", "x", "y", ALL), std::make_pair(uint64_t(0), std::string("abc")));
    // A limit of 0 changes nothing and reports 0.
    EXPECT_EQ(replace("abc", "b", "y", 0), std::make_pair(uint64_t(0), std::string("abc")));
    // Matching is case-sensitive, so "AB" stays.
    EXPECT_EQ(replace("abAB", "ab", "", ALL), std::make_pair(uint64_t(1), std::string("AB")));
    // An empty pattern ends without changing anything.
    EXPECT_EQ(replace("abc", "", "x", ALL), std::make_pair(uint64_t(0), std::string("abc")));

    // A removal does not look back at an occurrence it forms.
    EXPECT_EQ(remove("aabb", "ab", ALL), std::make_pair(uint64_t(1), std::string("ab")));
    // Each removal is counted, and the function returns the count together with the result.
    EXPECT_EQ(remove("abab", "ab", ALL), std::make_pair(uint64_t(2), std::string("")));
    EXPECT_EQ(remove("abab", "ab", 1), std::make_pair(uint64_t(1), std::string("ab")));
    EXPECT_EQ(remove("abc", "", ALL), std::make_pair(uint64_t(0), std::string("abc")));

    std::string s = "%(a) and %(a)";
    // The in-place forms return only the count.
    EXPECT_EQ(replaceInPlace(s, "%(a)", "x", ALL), 2u);
    EXPECT_EQ(s, "x and x");
    EXPECT_EQ(removeInPlace(s, " and ", ALL), 1u);
    EXPECT_EQ(s, "xx");
    EXPECT_EQ(removeInPlace(s, "x", 0), 0u);
    EXPECT_EQ(s, "xx");
}

TEST(StringToolsTest, SplitString)
{
    struct Case {
        std::string text;
        const char* delimiters;
        BitFlags<SplitStringOptions> options;
        Strings expected;
    };
    const BitFlags<SplitStringOptions> none;
    // Cases for splitString. Without SKIP_EMPTY an empty text gives one empty field and "," gives
    // two. Every character of the delimiter string splits on its own, and an empty delimiter
    // string leaves the text whole. TRIM_FIELDS trims blanks before SKIP_EMPTY looks at a field,
    // so " a ,  , b " keeps an empty middle field only without SKIP_EMPTY.
    const std::vector<Case> cases = {
        {"a,,b,", ",", none, {"a", "", "b", ""}},
        {"a,,b,", ",", SKIP_EMPTY, {"a", "b"}},
        {" a , b ", ",", SKIP_EMPTY | TRIM_FIELDS, {"a", "b"}},
        {" a , b ", ",", none, {" a ", " b "}},
        {" a ,  , b ", ",", TRIM_FIELDS, {"a", "", "b"}},
        {"", ",", none, {""}},
        {"", ",", SKIP_EMPTY, {}},
        {",", ",", none, {"", ""}},
        {"a;b,c", ",;", none, {"a", "b", "c"}},
        {"abc", "", none, {"abc"}},
        {"text/html", "/", SKIP_EMPTY | TRIM_FIELDS, {"text", "html"}},
    };
    for (const Case& c : cases) {
        // out starts non-empty, so a match shows that splitString replaces its contents rather
        // than appending.
        Strings out = {"left over"};
        // The return value is the number of fields written.
        EXPECT_EQ(splitString(c.text, out, c.delimiters, c.options), c.expected.size()) << c.text;
        EXPECT_EQ(out, c.expected) << c.text;
    }
}

TEST(StringToolsTest, LsplitAndRsplit)
{
    std::string rest;
    // lsplit cuts at the first delimiter and rsplit at the last, so the same text yields "key" or
    // "x".
    EXPECT_EQ(lsplit("key=value=x", "=", rest), "key");
    EXPECT_EQ(rest, "value=x");
    EXPECT_EQ(rsplit("key=value=x", "=", rest), "x");
    EXPECT_EQ(rest, "key=value");
    EXPECT_EQ(lsplit("a: b: c", ": ", rest), "a");
    EXPECT_EQ(rest, "b: c");

    // An empty delimiter returns an empty head and puts the whole subject into rest.
    EXPECT_EQ(lsplit("abc", "", rest), "");
    EXPECT_EQ(rest, "abc");
    EXPECT_EQ(rsplit("abc", "", rest), "");
    EXPECT_EQ(rest, "abc");

    // The rest may be the subject itself.
    std::string text = "1:2:3";
    EXPECT_EQ(lsplit(text, ":", text), "1");
    EXPECT_EQ(text, "2:3");
    EXPECT_EQ(rsplit(text, ":", text), "3");
    EXPECT_EQ(text, "2");

    // A missing delimiter throws, even when the subject is empty or shorter than the two-character
    // delimiter.
    for (const char* subject : {"keyvalue", "", "="}) {
        EXPECT_EQ(invalidArgument([&] { lsplit(subject, "==", rest); }),
                  "no delimiter in subject string")
            << subject;
        EXPECT_EQ(invalidArgument([&] { rsplit(subject, "==", rest); }),
                  "no delimiter in subject string")
            << subject;
    }
}

TEST(StringToolsTest, Join)
{
    const Strings words = {"a", "b", "c"};
    EXPECT_EQ(join(words.begin(), words.end(), ", "), "a, b, c");
    EXPECT_EQ(join(words.begin(), words.begin() + 1, ", "), "a");
    // An empty range joins to an empty string.
    EXPECT_EQ(join(words.begin(), words.begin(), ", "), "");

    const std::list<std::string> list = {"", "x", ""};
    // Empty elements still get their separators, giving "-x-".
    EXPECT_EQ(join(list.begin(), list.end(), "-"), "-x-");

    std::string out = "old";
    // The output form overwrites out rather than appending to it.
    join(words.begin(), words.end(), "", out);
    EXPECT_EQ(out, "abc");
    join(words.end(), words.end(), "", out);
    EXPECT_EQ(out, "");
}

TEST(StringToolsTest, NormalizeSpace)
{
    // Normalisation trims the ends and collapses each run of spaces to one blank. Vertical tab and
    // form feed count as spaces here, unlike in WHITESPACE, while the bytes 0xa0 and 0xc3 0xa9 are
    // kept as they are.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {" a \t\r\n b  ", "a b"},
        {"   ", ""},
        {"", ""},
        {"a", "a"},
        {"\va\fb\v", "a b"},
        {"one  two   three", "one two three"},
        {"caf\xc3\xa9 \xa0x", "caf\xc3\xa9 \xa0x"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(normalizeSpace(c.first), c.second) << c.first;
        std::string s = c.first;
        normalizeSpaceInPlace(s);
        EXPECT_EQ(s, c.second) << c.first;
    }
}

TEST(StringToolsTest, Wordwrap)
{
    struct Case {
        std::string text;
        uint64_t width;
        std::string prefix;
        std::string suffix;
        std::string expected;
    };
    // Every line gets the suffix after it, and every line but the first gets the prefix.
    // "abcdefghij" at width 4 is cut hard into "abcd", "efgh" and "ij", each followed by '|'.
    // Empty text still gives one suffix.
    const std::vector<Case> cases = {
        {"abcdefghij", 4, "", "|", "abcd|efgh|ij|"},
        {"", 4, ">", "\n", "\n"},
        {"abcd", 4, ">", "\n", "abcd\n"},
        {"the quick brown fox", 10, "  ", "\n", "the quick\n  brown fox\n"},
        // The blank just past the limit is a break; blanks before it go.
        {"abcd  efgh", 4, "", "|", "abcd|efgh|"},
        // A long word after a short one: break at the blank, then cut hard.
        {"a bcdefgh", 4, "", "|", "a|bcde|fgh|"},
        // Tabs are not break points.
        {"ab\tcd ef", 5, "", "|", "ab\tcd|ef|"},
        // Trailing blanks after a break make no empty line.
        {"abcd    ", 4, "", "|", "abcd|"},
        {"x", 1, "", "", "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wordwrap(c.text, c.width, c.prefix, c.suffix), c.expected) << c.text;

    // A width of 0 breaks the precondition and throws an assertion rather than looping.
    try {
        wordwrap("text", 0, "", "\n");
        ADD_FAILURE() << "no assertion failure";
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion 'width > 0' failed");
    }
}

TEST(StringToolsTest, Hex)
{
    // The output uses lower-case digits, two per byte, leading zeros included.
    EXPECT_EQ(hexEncode("AZ"), "415a");
    EXPECT_EQ(hexEncode("\xff"), "ff");
    EXPECT_EQ(hexEncode(std::string("\0\x10", 2)), "0010");
    EXPECT_EQ(hexEncoded("AZ"), "415a");
    EXPECT_EQ(hexEncode(""), "");

    // Decoding accepts upper- and lower-case digits alike.
    EXPECT_EQ(hexDecode("4A6b"), "\x4a\x6b");
    EXPECT_EQ(hexDecode(""), "");
    EXPECT_EQ(hexDecode("0010"), std::string("\0\x10", 2));

    std::string all;
    // Every byte value survives encoding and decoding.
    for (int i = 0; i < 256; ++i)
        all += static_cast<char>(i);
    EXPECT_EQ(hexDecode(hexEncode(all)), all);

    // Odd length alone does not decide the message. " 4a" and "zz4" fail on a bad pair, while
    // "4a6" and "4az" decode their full pairs and then report the lone last character as
    // truncation.
    const std::vector<std::pair<std::string, std::string>> failures = {
        {"4", "Input is truncated"},
        {"4a6", "Input is truncated"},
        {"zz", "Input is not hex-encoded"},
        {"4g", "Input is not hex-encoded"},
        {" 4a", "Input is not hex-encoded"},
        // A bad pair is reported before the dangling last character.
        {"4az", "Input is truncated"},
        {"x4a", "Input is not hex-encoded"},
        {"zz4", "Input is not hex-encoded"},
    };
    for (const auto& f : failures)
        EXPECT_EQ(invalidArgument([&] { hexDecode(f.first); }), f.second) << f.first;
}

TEST(StringToolsTest, GenerateUniqueId)
{
    // The id has three fields joined by '-', and the given text is the last field.
    const std::string id = generateUniqueId("conn");
    // "<hex seconds>-<4 hex digits>-conn"
    std::string rest;
    const std::string seconds = lsplit(id, "-", rest);
    // The first field is lower-case hex of at least eight digits.
    EXPECT_GE(seconds.size(), 8u);
    EXPECT_EQ(seconds.find_first_not_of("0123456789abcdef"), std::string::npos);
    const unsigned long long now = std::stoull(seconds, nullptr, 16);
    EXPECT_GT(now, 1600000000ull);

    const std::string pid = lsplit(rest, "-", rest);
    ASSERT_EQ(pid.size(), 4u);
    // The middle field is the process id modulo 65535, printed as four hex digits.
    EXPECT_EQ(std::stoul(pid, nullptr, 16), static_cast<unsigned long>(getpid() % 65535));
    EXPECT_EQ(rest, "conn");

    // A prefix that contains '-' itself is appended unchanged.
    EXPECT_TRUE(endsWith(generateUniqueId("a-b"), "-a-b"));
}
