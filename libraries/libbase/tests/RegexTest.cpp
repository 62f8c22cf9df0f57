/*
 * Tests base::Regex from end to end: matching at an offset with a report of every group, the
 * compile flags, capture into strings, replace with back references, checking a substitution
 * without a match, escaping text, copy and swap, and the limits that turn runaway matching into a
 * RegexFailed error. The helper describe turns a Matches vector into compact text, so expected
 * group positions can be written as short strings in case tables. Each test builds its own Regex
 * objects. The concurrency test copies one pattern into four threads that each match with their
 * own copy.
 */
#include "libbase/Regex.h"

#include "libdebug/Exception.h"
#include "libdebug/tests/MessageOf.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

using namespace tamrix;
using base::Regex;

namespace {

// Renders each entry as "[begin,end]", or "[-]" for a group that took no part, in vector order;
// entry 0 is the whole match, so "a(b)?(c)" on "ac" gives "[0,2][-][1,2]".
std::string describe(const Regex::Matches& matches)
{
    std::string text;
    for (const Regex::Match& m : matches) {
        // Checked first because begin() and end() of an unused Match raise an assertion, as
        // ContractViolationsAreAssertions shows.
        if (!m.used())
            text += "[-]";
        else
            text += "[" + std::to_string(m.begin()) + "," + std::to_string(m.end()) + "]";
    }
    return text;
}

using debug::test::messageOf;

} // namespace

TEST(RegexTest, EmptyRegexMatchesEverythingAtTheOffset)
{
    Regex empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ("", empty.pattern());
    EXPECT_TRUE(empty.match(""));
    EXPECT_TRUE(empty.match("anything"));

    const std::string subject = "0123456789";
    // Starts with three entries; the expected "[5,5]" shows that match resizes the vector to the
    // group count plus one, which is 1 for the empty pattern.
    Regex::Matches matches(3);
    // Offset 5 of a 10-byte subject: the empty pattern matches the empty string right there, so
    // begin and end are both 5.
    EXPECT_TRUE(empty.match(subject.data(), subject.size(), 5, &matches));
    EXPECT_EQ("[5,5]", describe(matches));
}

TEST(RegexTest, ContractViolationsAreAssertions)
{
    Regex regex("a");
    const char text[] = "abc";
    EXPECT_EQ("Assertion 'buffer != 0' failed", messageOf([&] { regex.match(nullptr, 0, 0, nullptr); }));
    // Offset 4 lies past the 3-byte length; an offset equal to the length is allowed, as the "ab",
    // 2, 2 case below shows.
    EXPECT_EQ("Assertion 'offset <= length' failed", messageOf([&] { regex.match(text, 3, 4, nullptr); }));
    EXPECT_THROW(regex.match(text, 3, 4, nullptr), debug::AssertionFailed);

    // A default-built Match is unused, so each of its accessors fails the same 'm_used' assertion.
    Regex::Match unused;
    EXPECT_EQ("Assertion 'm_used' failed", messageOf([&] { unused.begin(); }));
    EXPECT_THROW(unused.end(), debug::AssertionFailed);
    EXPECT_THROW(unused.length(), debug::AssertionFailed);
}

TEST(RegexTest, InvalidPatternNamesPcreError)
{
    try {
        // The unbalanced parenthesis fails to compile, so the constructor throws; the checks below
        // require the fixed prefix followed by more text.
        Regex regex("a(b");
        FAIL() << "compiled";
    } catch (const base::InvalidRegexPattern& e) {
        EXPECT_EQ(0u, e.message().find("Invalid regex pattern: ")) << e.message();
        EXPECT_GT(e.message().size(), std::string("Invalid regex pattern: ").size());
    }
}

TEST(RegexTest, FlagsSelectCompileOptions)
{
    // Each flag has a row that matches only with it and a twin row without it that fails; the last
    // row needs both flags at once.
    struct Case {
        const char* pattern;
        base::BitFlags<base::RegexFlags> flags;
        const char* subject;
        bool matches;
    } cases[] = {
        {"abc", base::REGEX_CASELESS, "xABCx", true},
        {"abc", {}, "xABCx", false},
        {"^b$", base::REGEX_MULTILINE, "a\nb\nc", true},
        {"^b$", {}, "a\nb\nc", false},
        {"a.c", base::REGEX_DOTALL, "a\nc", true},
        {"a.c", {}, "a\nc", false},
        {"^B.C$", base::REGEX_CASELESS | base::REGEX_DOTALL, "b\nc", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.matches, Regex(c.pattern, c.flags).match(c.subject)) << c.pattern << " " << c.subject;

    // Without automatic capture only named groups count.
    std::string name;
    // The single string argument fits because match asserts that the argument count equals the
    // capture count, and here only the named group captures.
    Regex named("(a)(?<n>b)", base::REGEX_NO_AUTO_CAPTURE);
    EXPECT_TRUE(named.match("ab", &name));
    EXPECT_EQ("b", name);
}

TEST(RegexTest, MatchReportsEveryGroup)
{
    // The offset row "aXa" at 1 reports [2,3]: positions are counted from the start of the buffer,
    // not from the offset.
    struct Case {
        const char* pattern;
        const char* subject;
        size_t offset;
        const char* expected;
    } cases[] = {
        {"a(b)?(c)", "ac", 0, "[0,2][-][1,2]"},
        {"a(b)?", "a", 0, "[0,1][-]"},
        {"a(b)(c)", "xxabc", 0, "[2,5][3,4][4,5]"},
        {"a", "aXa", 1, "[2,3]"},
        {"(?<=a)b", "ab", 1, "[1,2]"}, // the text before the offset is seen
    };
    for (const Case& c : cases) {
        Regex regex(c.pattern);
        Regex::Matches matches;
        const std::string subject = c.subject;
        EXPECT_TRUE(regex.match(subject.data(), subject.size(), c.offset, &matches)) << c.pattern;
        EXPECT_EQ(c.expected, describe(matches)) << c.pattern;
    }

    Regex regex("b");
    Regex::Matches matches(2);
    // Offset 2 equals the length, so only an empty match could succeed there; "b" fails, and the
    // vector keeps its two entries.
    EXPECT_FALSE(regex.match("ab", 2, 2, &matches));
    // A null Matches pointer is allowed when only the yes-or-no answer is wanted.
    EXPECT_TRUE(regex.match("ab", 2, 0, nullptr));
    EXPECT_EQ(2u, matches.size()); // left as it was
}

TEST(RegexTest, BinarySubjectsAndPatterns)
{
    // Built with an explicit length so the NUL byte stays in the string; pattern and subject both
    // pass through as binary.
    const std::string subject("a\0b", 3);
    EXPECT_TRUE(Regex(std::string("\0b", 2)).match(subject));
    EXPECT_FALSE(Regex(std::string("\0c", 2)).match(subject));
}

TEST(RegexTest, CapturingMatchFillsArguments)
{
    // Both start as "old" so that each check can tell whether match overwrote the argument.
    std::string one = "old", two = "old";
    Regex pair("(\\w+)@(\\w+)");
    EXPECT_TRUE(pair.match("mail user@host now", &one, &two));
    EXPECT_EQ("user", one);
    EXPECT_EQ("host", two);

    // A failed match leaves the arguments alone.
    one = two = "old";
    EXPECT_FALSE(pair.match("nothing here", &one, &two));
    EXPECT_EQ("old", one);
    EXPECT_EQ("old", two);

    // A null argument skips its group.
    EXPECT_TRUE(pair.match("a@b", nullptr, &two));
    EXPECT_EQ("b", two);

    // A group that did not take part empties its argument.
    std::string group = "old";
    EXPECT_TRUE(Regex("a(b)?").match("a", &group));
    EXPECT_EQ("", group);

    // The argument count must equal the pattern's capture count; an empty Regex fails the same
    // assertion, because it has no compiled pattern.
    const std::string countText =
        "Assertion '!m_impl.empty() && (args.size() == (size_t)m_impl->captures)' failed";
    EXPECT_EQ(countText, messageOf([&] { pair.match("a@b", &one); }));
    EXPECT_EQ(countText, messageOf([&] { Regex().match("a", &one); }));
}

TEST(RegexTest, ReplaceExpandsBackReferences)
{
    struct Case {
        const char* pattern;
        const char* substitution;
        base::RegexReplaceMode mode;
        const char* subject;
        const char* expected;
        uint32_t count;
    } cases[] = {
        {"(\\w+)-(\\w+)", "\\2-\\1", base::REPLACE_ALL, "ab-cd, ef-gh.", "cd-ab, gh-ef.", 2},
        {"(\\w+)-(\\w+)", "\\2-\\1", base::REPLACE_FIRST, "ab-cd, ef-gh.", "cd-ab, ef-gh.", 1},
        {"b", "[\\0]", base::REPLACE_ALL, "abcb", "a[b]c[b]", 2},
        {"b", "\\\\", base::REPLACE_ALL, "abc", "a\\c", 1},
        {"b", "x\\", base::REPLACE_ALL, "abc", "ax\\c", 1},         // trailing backslash kept
        {"a(x)?b", "<\\1>", base::REPLACE_ALL, "ab axb", "<> <x>", 2}, // unused group adds nothing
        {"x*", "y", base::REPLACE_ALL, "abc", "abc", 0},             // first match is empty
        {"b", "y", base::REPLACE_ALL, "aaa", "aaa", 0},
        {"a", "b", base::REPLACE_ALL, "aaa", "bbb", 3},
    };
    for (const Case& c : cases) {
        std::string subject = c.subject;
        EXPECT_EQ(c.count, Regex(c.pattern).replace(subject, c.substitution, c.mode)) << c.pattern;
        EXPECT_EQ(c.expected, subject) << c.pattern << " / " << c.substitution;
    }
}

TEST(RegexTest, BadSubstitutionLeavesSubjectUnchanged)
{
    struct Case {
        const char* substitution;
        const char* message;
    } cases[] = {
        {"\\9", "Invalid substitution pattern: invalid back reference"},
        {"\\2", "Invalid substitution pattern: invalid back reference"},
        {"\\x", "Invalid substitution pattern: invalid escape sequence"},
    };
    for (const Case& c : cases) {
        std::string subject = "a-b c-d";
        // "(\w)-" has a single group, so \2 and \9 are out of range and \x is an unknown escape.
        // The subject is checked after both throws.
        EXPECT_THROW(Regex("(\\w)-").replace(subject, c.substitution, base::REPLACE_ALL),
                     base::InvalidSubstitutionPattern);
        EXPECT_EQ(c.message, messageOf([&] {
                      Regex("(\\w)-").replace(subject, c.substitution, base::REPLACE_ALL);
                  }));
        EXPECT_EQ("a-b c-d", subject);
    }
}

TEST(RegexTest, CheckSubstitutionWithoutAMatch)
{
    // What replace would refuse at its first match, refused before any.
    for (const char* bad : {"\\2", "\\9", "\\x", "a\\-b"})
        EXPECT_THROW(Regex("(\\w)-").checkSubstitution(bad), base::InvalidSubstitutionPattern) << bad;
    for (const char* good : {"", "\\0\\1", "\\\\", "trailing\\"})
        EXPECT_NO_THROW(Regex("(\\w)-").checkSubstitution(good)) << good;
    // An empty Regex still has group 0, so \0 passes and \1 does not.
    EXPECT_NO_THROW(Regex().checkSubstitution("\\0"));
    EXPECT_THROW(Regex().checkSubstitution("\\1"), base::InvalidSubstitutionPattern);
}

TEST(RegexTest, AppendExpandChecksOffsets)
{
    std::string out;
    // A match ending at 5 in a 3-byte text; appendExpand checks each match end against the length
    // before copying anything.
    Regex::Matches matches{Regex::Match(0, 5)};
    EXPECT_EQ("Assertion 'match.end() <= length' failed",
              messageOf([&] { Regex::appendExpand(out, "\\0", "abc", 3, matches); }));
}

TEST(RegexTest, EscapeMatchesTextLiterally)
{
    EXPECT_EQ("", Regex::escape(""));
    EXPECT_EQ("\\Qa+b\\E", Regex::escape("a+b"));
    // A "\E" inside the text would end the quoted run early, so it is split out: "a\Eb" becomes
    // \Qa\E, then an escaped backslash and E, then \Qb\E.
    EXPECT_EQ("\\Qa\\E\\\\E\\Qb\\E", Regex::escape("a\\Eb"));

    // Each text must be found inside "<...>" as exactly itself, and must not match an unrelated
    // word.
    const char* texts[] = {"a+b", "a\\Eb", "\\E", "\\\\E", "x\\", "(.*)\\E\\E[", "\\Q\\E"};
    for (const char* text : texts) {
        const std::string subject = std::string("<") + text + ">";
        Regex regex(Regex::escape(text));
        Regex::Matches matches;
        ASSERT_TRUE(regex.match(subject.data(), subject.size(), 0, &matches)) << text;
        EXPECT_EQ(text, subject.substr(matches[0].begin(), matches[0].length())) << text;
        EXPECT_FALSE(regex.match("other")) << text;
    }
}

TEST(RegexTest, CopiesShareThePatternAndSwapExchangesIt)
{
    // The copy keeps the flags as well as the pattern: it matches "AA" only because the
    // case-insensitive flag came along.
    Regex original("a+", base::REGEX_CASELESS);
    Regex copy(original);
    EXPECT_EQ("a+", copy.pattern());
    EXPECT_TRUE(copy.match("AA"));

    Regex empty;
    copy.swap(empty);
    EXPECT_TRUE(copy.empty());
    EXPECT_EQ("", copy.pattern());
    EXPECT_EQ("a+", empty.pattern());
    EXPECT_EQ("a+", original.pattern());
}

TEST(RegexTest, CatastrophicBacktrackingIsStopped)
{
    // Forty a's followed by a b make the nested quantifier try an exponential number of splits.
    // The call must throw instead, well within the 10 s bound below.
    const std::string subject = std::string(40, 'a') + "b";
    Regex regex("^(a+)+$");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ("Cannot apply regex: backtracking limit exceeded", messageOf([&] { regex.match(subject); }));
    EXPECT_THROW(regex.match(subject), base::RegexFailed);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));

    // Deeply nested backtracking points hit the depth limit.
    const std::string pairs(20000, 'x');
    EXPECT_EQ("Cannot apply regex: recursion limit exceeded",
              messageOf([&] { Regex("(?:xx)*$").match(pairs); }));

    // The limits belong to the object and travel with its copies.
    Regex generous("(?:xx)*$");
    generous.setDepthLimit(20000);
    Regex copy(generous);
    EXPECT_EQ(20000u, copy.depthLimit());
    EXPECT_TRUE(copy.match(pairs));

    Regex strict("a+b");
    // A match limit of 1 makes even this simple pattern fail with RegexFailed.
    strict.setMatchLimit(1);
    EXPECT_THROW(strict.match("aaaaaaaaab"), base::RegexFailed);

    // The thread's matcher recovers after a failure.
    EXPECT_TRUE(Regex("(a)(b)").match("xab"));
}

// A pattern may switch itself to UTF-8 or recurse without consuming: what
// it then meets in a subject is a failed match, not a fault of the caller.
TEST(RegexTest, WhatAPatternCannotDoOnASubjectIsAFailedMatch)
{
    // bytes holds bytes that are not valid UTF-8. In utf8 the accented letter takes bytes 1 and 2,
    // so offset 2 falls inside it.
    const std::string bytes = "ab\xff\xfe cd";
    const std::string utf8 = "a\xc3\xa9 cd";
    const struct {
        const char* pattern;
        const std::string& subject;
        size_t offset;
        const char* message;
    } cases[] = {
        {"(*UTF)c", bytes, 0, "Cannot apply regex: invalid UTF-8 byte sequence"},
        {"(*UTF)c", utf8, 2, "Cannot apply regex: bad UTF-8 byte offset"},
        {"a|(?R)b", utf8, 1, "Cannot apply regex: recursion loop"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pattern);
        const Regex regex(c.pattern);
        EXPECT_EQ(c.message, messageOf([&] { regex.match(c.subject.data(), c.subject.size(), c.offset, nullptr); }));
        EXPECT_THROW(regex.match(c.subject.data(), c.subject.size(), c.offset, nullptr), base::RegexFailed);
    }
    // The same UTF pattern matches once the subject is valid UTF-8 and the offset is 0.
    EXPECT_TRUE(Regex("(*UTF)c").match(utf8));
}

TEST(RegexTest, CopiesMatchConcurrently)
{
    Regex shared("(\\d+)-(\\d+)");
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    // Each thread matches through its own copy and counts its misses only in its own slot of
    // failures, so no two threads write the same element.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            Regex regex(shared);
            for (int i = 0; i < 2000; ++i) {
                std::string a, b;
                const std::string subject = std::to_string(i) + "-" + std::to_string(t);
                if (!regex.match(subject, &a, &b) || a != std::to_string(i) || b != std::to_string(t))
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(std::vector<int>(4, 0), failures);
}

TEST(RegexTest, ManyGroupsBeyondTheSharedVector)
{
    std::string pattern;
    for (int i = 0; i < 130; ++i)
        pattern += "(.)";
    const std::string subject(130, 'z');
    Regex::Matches matches;
    // 130 groups plus the whole match gives 131 entries; group 130 captures the last byte, at
    // position 129.
    EXPECT_TRUE(Regex(pattern).match(subject.data(), subject.size(), 0, &matches));
    ASSERT_EQ(131u, matches.size());
    EXPECT_EQ(129u, matches[130].begin());
}
