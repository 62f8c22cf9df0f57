/*
 * Checks the byte stream that the HTML parser reads and the entity decoder built on it. A stream
 * over a string's bytes is driven through lookahead, consume, sequence, skip and rewind. Then one
 * table of inputs runs through the throwing decoder and its silent twin, and the entity map is
 * compared with the names that a local Python prints. Each decode becomes one string, either the
 * byte and the unread rest or the failure text, so each case is a single comparison.
 */
#include "TestSupport.h"

#include "libbase/Convert.h"
#include "libdebug/Exception.h"
#include "libhtml/Entities.h"
#include "libhtml/MemoryStream.h"
#include "libhtml/ParseFailure.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>

using namespace tamrix;
using namespace tamrix::html;
using namespace tamrix::html::test;

namespace {

// The decoded byte and what is left of the input, or the failure text.
std::string decodeText(const std::string& input)
{
    // tell() after the decode is the number of bytes taken, so "&amp;x" gives 5 and rest 'x'.
    MemoryStream stream(input.data(), input.size());
    std::string result;
    try {
        const unsigned char byte = decodeEntity(stream);
        result = "byte " + std::to_string(byte);
    } catch (const debug::Exception& e) {
        return "fails " + e.message();
    }
    return result + " rest '" + input.substr(stream.tell()) + "'";
}

// Runs the code with python3 -c under a 60 second limit with stderr dropped; a missing interpreter
// or module shows up as empty output, which the caller takes as a reason to skip.
std::string runPython(const std::string& code)
{
    const std::string command = "timeout 60 /usr/bin/python3 -c \"" + code + "\" 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "";
    std::string output;
    char buffer[4096];
    std::size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    pclose(pipe);
    return output;
}

} // namespace

TEST(MemoryStreamTest, LookaheadConsumeSequenceAndRewind)
{
    const std::string input = "<!--ab-> x";
    MemoryStream s(input.data(), input.size());
    // lookahead only compares: the empty pattern matches, a pattern longer than the input fails,
    // and the position stays at 0.
    EXPECT_TRUE(s.lookahead(""));
    EXPECT_TRUE(s.lookahead("<!--"));
    EXPECT_FALSE(s.lookahead("<!--ab-> xy"));
    EXPECT_EQ(s.tell(), 0u);
    s.consume("<!--");
    EXPECT_EQ(s.sequence(ascii::isAlpha), "ab");
    // The mismatching byte stays consumed.
    try {
        s.consume("-->");
        ADD_FAILURE();
    } catch (const ParseFailure& e) {
        EXPECT_EQ(e.message(), "'-->' expected");
    }
    // 4 for "<!--", 2 for "ab", and 2 for the matching '-' plus the '>' that failed against the
    // second '-'.
    EXPECT_EQ(s.tell(), 4u + 2 + 2);
    // sequence(char) stops before the given byte, so only the space is read; at 'x' the run would
    // be empty, which is an error.
    EXPECT_EQ(s.sequence('x'), " ");
    try {
        s.sequence('x');
        ADD_FAILURE();
    } catch (const ParseFailure& e) {
        EXPECT_EQ(e.message(), "Empty sequence");
    }
    s.skip();
    EXPECT_TRUE(s.atEnd());
    EXPECT_EQ(s.peek(), -1);
    try {
        s.consume(">");
        ADD_FAILURE();
    } catch (const ParseFailure& e) {
        EXPECT_EQ(e.message(), "'>' expected");
    }
    s.rewind(input.size());
    try {
        s.rewind(input.size() + 1);
        ADD_FAILURE();
    } catch (const debug::AssertionFailed& e) {
        EXPECT_EQ(e.message(), "Assertion 'pos <= m_size' failed");
    }
}

TEST(EntitiesTest, DecodesOneByteOrFailsWithItsText)
{
    struct Case {
        const char* input;
        const char* expected;
    };
    // Names match case-sensitively. An unknown name yields 63 when ';' follows and fails
    // otherwise, and a known name may end without ';' at the first non-letter, which stays unread.
    // Numeric references need ';' and are parsed as 32-bit unsigned values, and some of them, such
    // as 255 and 8364, still yield 63.
    const Case cases[] = {
        {"&amp;x", "byte 38 rest 'x'"},
        {"&amp x", "byte 38 rest ' x'"},
        {"&AMP;", "byte 63 rest ''"},
        {"&AMP x", "fails Invalid entity"},
        {"&;", "fails Empty sequence"},
        {"& x", "fails Empty sequence"},
        {"&", "fails Empty sequence"},
        {"&bogus x", "fails Invalid entity"},
        {"&bogus;", "byte 63 rest ''"},
        {"&nbsp;", "byte 32 rest ''"},
        {"&euro;", "byte 128 rest ''"},
        {"&#8364;", "byte 63 rest ''"},
        {"&#65;", "byte 65 rest ''"},
        {"&#x41;", "byte 65 rest ''"},
        {"&#X41;b", "byte 65 rest 'b'"},
        {"&#254;", "byte 254 rest ''"},
        {"&#255;", "byte 63 rest ''"},
        {"&yuml;", "byte 255 rest ''"},
        {"&#0;", "byte 0 rest ''"},
        {"&#0000000000000000065;", "byte 65 rest ''"},
        {"&#;", "fails Empty sequence"},
        {"&#x;", "fails Empty sequence"},
        {"&#65", "fails ';' expected"},
        {"&#65 ", "fails ';' expected"},
        {"&#4294967296;", "fails numeric overflow"},
        {"&#x100000000;", "fails numeric overflow"},
        {"&#4294967295;", "byte 63 rest ''"},
        {"&Alpha;", "byte 65 rest ''"},
        {"&alpha;", "byte 97 rest ''"},
        {"&hearts;", "byte 126 rest ''"},
        {"&hibar;", "byte 175 rest ''"},
        {"&lchevron;", "byte 171 rest ''"},
        // Names are letter runs.
        {"&copy2024", "byte 169 rest '2024'"},
        {"&frac12;", "fails Invalid entity"},
        {"&sup2;", "byte 68 rest '2;'"},
        {"x", "fails '&' expected"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(decodeText(c.input), c.expected) << c.input;

    // The silent form agrees with the throwing one.
    for (const Case& c : cases) {
        const std::string input = c.input;
        MemoryStream stream(input.data(), input.size());
        unsigned char byte = 0;
        const bool ok = tryDecodeEntity(stream, byte);
        // The prefix of the expected text decides: every "byte" case must succeed silently and
        // every "fails" case must return false.
        EXPECT_EQ(ok, std::string(c.expected).compare(0, 5, "byte ") == 0) << c.input;
    }

    // Numbers are read as the number parser reads them.
    EXPECT_THROW(base::strtoi<unsigned int>("4294967296", 10), debug::OutOfRangeException);
    EXPECT_EQ(base::strtoi<unsigned int>("ffffffff", 16), 4294967295u);
}

TEST(EntitiesTest, MapHoldsPythonsNamesWithHibarAndChevrons)
{
    EXPECT_EQ(ENTITY_MAP.size(), 254u);
    // Latin-1 names give their code points, in order from 0xA1.
    EXPECT_EQ(static_cast<unsigned char>(ENTITY_MAP.at("iexcl")), 0xA1);
    EXPECT_EQ(static_cast<unsigned char>(ENTITY_MAP.at("shy")), 0xAD);
    EXPECT_EQ(static_cast<unsigned char>(ENTITY_MAP.at("szlig")), 0xDF);
    EXPECT_EQ(ENTITY_MAP.count("macr"), 0u);

    const std::string output = runPython(
        "import html.entities as e\n"
        "for n, c in sorted(e.name2codepoint.items()): print(n, c)");
    if (output.empty())
        GTEST_SKIP() << "/usr/bin/python3 with html.entities is not available";
    std::set<std::string> expected;
    std::istringstream lines(output);
    std::string name;
    int code;
    // macr is collected as hibar; names with Latin-1 or ASCII code points must map to that same
    // byte, and the rest only need to be present, which the final set comparison checks.
    while (lines >> name >> code) {
        if (name == "macr") {
            name = "hibar";
        } else if (code >= 0xA1 && code <= 0xFF) {
            ASSERT_TRUE(ENTITY_MAP.count(name)) << name;
            EXPECT_EQ(static_cast<unsigned char>(ENTITY_MAP.at(name)), code) << name;
        } else if (code < 0x80) {
            EXPECT_EQ(static_cast<unsigned char>(ENTITY_MAP.at(name)), code) << name;
        }
        expected.insert(name);
    }
    expected.insert("lchevron");
    expected.insert("rchevron");
    std::set<std::string> actual;
    for (const auto& entry : ENTITY_MAP)
        actual.insert(entry.first);
    EXPECT_EQ(actual, expected);
}
