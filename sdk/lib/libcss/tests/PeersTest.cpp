// The keyword table, colour values, selector maps and declarations against
// python3-tinycss2: its CSS3 colour keywords, color3.parse_color on every
// keyword and on random '#rgb', '#rrggbb' and 'rgb()' texts, and
// parse_stylesheet / parse_declaration_list on generated sheets of type,
// class and id selectors, groups, descendant selectors, comments, @import
// and @media, whose declarations hold idents, numbers with units and hashes.
#include "TestSupport.h"

#include "libcss/Convert.h"
#include "libcss/NamedRgbColor.h"
#include "libcss/Shims.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::css;

namespace {

// Prints one line "name r g b" for every CSS3 colour keyword of tinycss2, sorted by name, from its
// basic and extended tables merged into one dict. The script reads no input, so its first argument
// is ignored.
const char* const KEYWORDS_SCRIPT = R"PY(
import sys
import tinycss2.color3 as color3
out = open(sys.argv[2], 'w')
for name, (r, g, b) in sorted(dict(color3._BASIC_COLOR_KEYWORDS + color3._EXTENDED_COLOR_KEYWORDS).items()):
    out.write('%s %d %d %d\n' % (name, r, g, b))
)PY";

// One line per input line: the channels times 255, rounded down (so a
// percentage is truncated as the grammar does), or "none".
const char* const COLOURS_SCRIPT = R"PY(
import math, sys
import tinycss2.color3 as color3
out = open(sys.argv[2], 'w')
for line in open(sys.argv[1]).read().split('\n')[:-1]:
    color = color3.parse_color(line)
    if color is None or isinstance(color, str):
        out.write('none\n')
    else:
        out.write('%d %d %d\n' % tuple(math.floor(c * 255 + 1e-6) for c in color[:3]))
)PY";

// Per sheet: "S <selector>" for every selector, "D <selector> <name>
// <first value token>" for the last declaration of every name, sorted, then
// "=". A selector is the last compound of a group member.
const char* const SHEETS_SCRIPT = R"PY(
import sys
import tinycss2

def selectors(prelude):
    members, current = [], []
    for token in prelude:
        if token.type == 'literal' and token.value == ',':
            members.append(current)
            current = []
        else:
            current.append(token)
    members.append(current)
    result = []
    for member in members:
        while member and member[-1].type == 'whitespace':
            member.pop()
        last = []
        for token in member:
            if token.type == 'whitespace':
                last = []
            else:
                last.append(token)
        result.append(''.join(t.serialize() for t in last).lower())
    return result

def walk(rules, found):
    for rule in rules:
        if rule.type == 'at-rule':
            if rule.lower_at_keyword == 'media' and rule.content is not None:
                walk(tinycss2.parse_rule_list(rule.content, skip_comments=True, skip_whitespace=True), found)
            continue
        if rule.type != 'qualified-rule':
            raise SystemExit('unexpected ' + rule.type)
        declarations = tinycss2.parse_declaration_list(rule.content, skip_comments=True, skip_whitespace=True)
        for selector in selectors(rule.prelude):
            entry = found.setdefault(selector, {})
            for d in declarations:
                if d.type != 'declaration':
                    raise SystemExit('unexpected ' + d.type)
                value = [t for t in d.value if t.type not in ('whitespace', 'comment')]
                entry[d.lower_name] = value[0].serialize().lower()

out = open(sys.argv[2], 'w')
for sheet in open(sys.argv[1]).read().split('\0')[:-1]:
    found = {}
    walk(tinycss2.parse_stylesheet(sheet, skip_comments=True, skip_whitespace=True), found)
    lines = []
    for selector, entry in found.items():
        lines.append('S ' + selector)
        for name, value in entry.items():
            lines.append('D %s %s %s' % (selector, name, value))
    out.write('\n'.join(sorted(lines)) + '\n=\n')
)PY";

// Builds random CSS texts from fixed tables. Every choice goes through one mt19937, so a given
// seed yields the same texts in every run, and the order of calls decides which text each call
// returns.
class Generator {
public:
    explicit Generator(unsigned int seed) : m_random(seed) {}

    // A value in [0, n); n must be above zero.
    unsigned int pick(unsigned int n) { return m_random() % n; }

    // Turns each lowercase ASCII letter uppercase with one chance in four and leaves every other
    // byte as it is, e.g. "red" may become "rEd".
    std::string mixCase(const std::string& text)
    {
        std::string result = text;
        for (char& c : result)
            if (c >= 'a' && c <= 'z' && pick(4) == 0)
                c = static_cast<char>(c - 'a' + 'A');
        return result;
    }

    // Optional whitespace, which may be empty or a bare comment; used next to punctuation, where
    // no separator is needed.
    std::string blank()
    {
        static const char* const BLANKS[] = {"", " ", "  ", "\n", "\t", " /* note */ ", "/**/"};
        // The argument of pick must match the table's count, here seven; the same holds for every
        // table below.
        return BLANKS[pick(7)];
    }

    // Never empty, so it always separates two compounds (a descendant combinator) or two values.
    std::string space()
    {
        static const char* const SPACES[] = {" ", "  ", "\n  ", "\t", " /* c */ ", "\r\n"};
        return SPACES[pick(6)];
    }

    std::string word()
    {
        static const char* const WORDS[] = {"main", "Head", "x1", "nav-bar", "c", "foot", "Item3",
                                            "red", "b"};
        return WORDS[pick(9)];
    }

    // A type, a class or an id selector, one chance in three each, with its letters in mixed case.
    std::string simpleSelector()
    {
        static const char* const TYPES[] = {"p", "div", "span", "td", "a", "h1", "table", "ul", "li",
                                            "body", "font"};
        switch (pick(3)) {
        case 0:
            return mixCase(TYPES[pick(11)]);
        case 1:
            return "." + mixCase(word());
        default:
            return "#" + mixCase(word());
        }
    }

    // One to three compounds joined by whitespace. Both sides key a rule by the last compound
    // only, so "div .x" counts as ".x".
    std::string member()
    {
        std::string text = simpleSelector();
        for (unsigned int i = 0, n = pick(3); i < n; ++i)
            text += space() + simpleSelector();
        return text;
    }

    // An ident, a number with a unit (the empty unit gives a bare number), or a hash, one chance
    // in three each.
    std::string value()
    {
        static const char* const IDENTS[] = {"red", "Blue", "none", "arial", "bold", "inherit",
                                             "X-Large", "right"};
        static const char* const UNITS[] = {"px", "em", "pt", "%", "", "PX", "cm", "in"};
        static const char* const NUMBERS[] = {"12", "1.5", "-3", "0", "100", ".5", "8"};
        static const char* const HASHES[] = {"#fc0", "#A0B1C2", "#000", "#ffcc00", "#123"};
        switch (pick(3)) {
        case 0:
            return mixCase(IDENTS[pick(8)]);
        case 1:
            return std::string(NUMBERS[pick(7)]) + UNITS[pick(8)];
        default:
            return HASHES[pick(5)];
        }
    }

    // Zero to four declarations. Each has up to two extra values and one chance in six of "
    // !important". Only the first value token is compared, so the extra values test that the rest
    // is skipped.
    std::string declarations()
    {
        static const char* const NAMES[] = {"color", "background", "font-size", "margin", "Float",
                                            "FONT", "padding", "background-color", "x-custom"};
        std::string text = blank();
        const unsigned int n = pick(5);
        for (unsigned int i = 0; i < n; ++i) {
            // The separator goes before every declaration but the first, so the list never starts
            // with ";". One separator in five is ";;".
            if (i)
                text += blank() + ";" + (pick(5) ? "" : ";") + blank();
            text += mixCase(NAMES[pick(9)]) + blank() + ":" + blank() + value();
            for (unsigned int j = 0, m = pick(3); j < m; ++j)
                text += space() + value();
            if (pick(6) == 0)
                text += " !important";
        }
        // A list of nothing but ";" is not a declaration list to the grammar.
        if (n && pick(3) == 0)
            text += ";";
        return text + blank();
    }

    // One to three members joined by commas, each member keyed on its own, followed by the
    // declaration block.
    std::string rule()
    {
        std::string text = member();
        for (unsigned int i = 0, n = pick(3); i < n; ++i)
            text += blank() + "," + blank() + member();
        return text + blank() + "{" + declarations() + "}";
    }

    // An optional @import, then one to six items, each an @media block (one chance in eight)
    // holding one or two rules, or a plain rule.
    std::string sheet()
    {
        // The conditional applies to the whole concatenation: a nonzero pick gives "", and one
        // chance in four gives the @import followed by a separator.
        std::string text = pick(4) ? "" : "@import url(\"x.css\");" + space();
        for (unsigned int i = 0, n = 1 + pick(6); i < n; ++i) {
            if (pick(8) == 0) {
                text += "@media screen {" + blank() + rule();
                for (unsigned int j = 0, m = pick(2); j < m; ++j)
                    text += space() + rule();
                text += blank() + "}";
            } else {
                text += rule();
            }
            text += space();
        }
        return text;
    }

private:
    std::mt19937 m_random;
};

// What readRules and readProperties make of a sheet, as the script prints it.
std::string ours(const std::string& sheet)
{
    RuleMap rules;
    readRules(sheet, rules);
    // std::set sorts bytewise, and the generated sheets are ASCII, so its order agrees with
    // Python's sorted on the same lines.
    std::set<std::string> lines;
    for (const auto& rule : rules) {
        lines.insert("S " + rule.first);
        PropertyMap properties;
        readProperties(rule.second, properties);
        for (const auto& property : properties)
            lines.insert("D " + rule.first + " " + property.first + " " + property.second);
    }
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    // An empty result gives "=\n" alone, while the script writes "\n=\n" for a sheet without
    // selectors; the sheet test maps one onto the other.
    return text + "=\n";
}

} // namespace

// The table must hold tinycss2's keywords except seven grey/gray spellings, with two keywords at
// other values, plus three names tinycss2 lacks. Comparing the size with found shows it holds
// nothing else.
TEST(PeersTest, KeywordTableIsTinycssLessSevenPlusThree)
{
    if (!test::haveTinycss2())
        GTEST_SKIP() << "/usr/bin/python3 with tinycss2 is needed";
    bool ok = false;
    std::istringstream lines(test::runPython(KEYWORDS_SCRIPT, "", ok));
    ASSERT_TRUE(ok);
    // These spellings must not be found in the table.
    const std::set<std::string> missing = {"darkgrey", "darkslategrey", "dimgrey",  "grey",
                                           "lightgray", "lightslategrey", "slategrey"};
    const NamedRgbColor& table = NamedRgbColor::instance();
    std::string name;
    unsigned int r, g, b;
    std::size_t keywords = 0;
    std::size_t found = 0;
    while (lines >> name >> r >> g >> b) {
        ++keywords;
        RgbColor color;
        if (missing.count(name)) {
            EXPECT_FALSE(table.find(name, color)) << name;
            continue;
        }
        ASSERT_TRUE(table.find(name, color)) << name;
        ++found;
        RgbColor expected(r, g, b);
        // These two keywords are expected with values other than tinycss2's.
        if (name == "mediumpurple")
            expected = RgbColor(147, 112, 216);
        else if (name == "palevioletred")
            expected = RgbColor(216, 112, 147);
        EXPECT_EQ(color, expected) << name;
    }
    // The script is expected to print 147 keywords.
    EXPECT_EQ(keywords, 147u);
    for (const char* added : {"feldspar", "lightslateblue", "violetred"}) {
        RgbColor color;
        EXPECT_TRUE(table.find(added, color)) << added;
        ++found;
    }
    EXPECT_EQ(table.size(), found) << "no keyword beyond tinycss2's and the three";
}

// Compares toRgbColor with parse_color on every keyword whose value agrees, in mixed case, plus
// 300 rounds of four random texts and a few edge cases. All texts go to one script run, one line
// each.
TEST(PeersTest, ColoursAgreeWithParseColor)
{
    if (!test::haveTinycss2())
        GTEST_SKIP() << "/usr/bin/python3 with tinycss2 is needed";
    bool ok = false;
    std::istringstream keywordLines(test::runPython(KEYWORDS_SCRIPT, "", ok));
    ASSERT_TRUE(ok);

    // A fixed seed keeps the texts the same from run to run.
    Generator generator(27);
    std::vector<std::string> texts;
    std::string name;
    unsigned int r, g, b;
    const std::set<std::string> different = {"darkgrey", "darkslategrey", "dimgrey", "grey",
                                             "lightgray", "lightslategrey", "slategrey",
                                             "mediumpurple", "palevioletred"};
    while (keywordLines >> name >> r >> g >> b)
        if (!different.count(name))
            texts.push_back(generator.mixCase(name));
    const std::size_t keywords = texts.size();
    // 147 keywords less the 9 that differ gives 138.
    ASSERT_EQ(keywords, 138u);

    // Draws n digits from both cases of the hex letters; pick(22) indexes the 22 characters before
    // the terminator.
    auto hex = [&generator](unsigned int n) {
        static const char DIGITS[] = "0123456789abcdefABCDEF";
        std::string text = "#";
        for (unsigned int i = 0; i < n; ++i)
            text += DIGITS[generator.pick(22)];
        return text;
    };
    // Zero to two spaces, used inside and around the rgb() texts so that both parsers must skip
    // them.
    auto blanks = [&generator] { return std::string(generator.pick(3), ' '); };
    for (int i = 0; i < 300; ++i) {
        texts.push_back(hex(3));
        texts.push_back(hex(6));
        std::string numbers = generator.mixCase("rgb") + "(";
        std::string percents = numbers;
        for (int channel = 0; channel < 3; ++channel) {
            const std::string comma = channel ? "," : "";
            // Channel numbers run 0 to 255 and percentages 0 to 100, so every generated value is
            // in range.
            numbers += comma + blanks() + std::to_string(generator.pick(256)) + blanks();
            percents += comma + blanks() + std::to_string(generator.pick(101)) + "%" + blanks();
        }
        texts.push_back(blanks() + numbers + ")" + blanks());
        texts.push_back(blanks() + percents + ")" + blanks());
    }
    for (const char* edge : {"rgb(0%,0%,0%)", "rgb(100%,100%,100%)", "rgb(20%,40%,60%)",
                                    "rgb(255,255,255)", "#FFF", "#000000"})
        texts.push_back(edge);

    std::string input;
    for (const std::string& text : texts)
        input += text + "\n";
    std::istringstream expected(test::runPython(COLOURS_SCRIPT, input, ok));
    ASSERT_TRUE(ok);
    // The script writes one line per input line, in order, so the n-th line answers the n-th text.
    for (const std::string& text : texts) {
        std::string line;
        ASSERT_TRUE(std::getline(expected, line));
        std::istringstream in(line);
        // A "none" line leaves all three at 0, so a text tinycss2 refuses is expected to give (0,
        // 0, 0) from toRgbColor.
        unsigned int x = 0, y = 0, z = 0;
        in >> x >> y >> z;
        EXPECT_EQ(toRgbColor(text), RgbColor(x, y, z)) << text << " / tinycss2: " << line;
    }
}

// Compares 400 generated sheets against the script. The sheets are sent separated by NUL, which no
// generated text contains.
TEST(PeersTest, SheetsAgreeWithParseStylesheet)
{
    if (!test::haveTinycss2())
        GTEST_SKIP() << "/usr/bin/python3 with tinycss2 is needed";
    Generator generator(1027);
    std::vector<std::string> sheets;
    std::string input;
    for (int i = 0; i < 400; ++i) {
        sheets.push_back(generator.sheet());
        input += sheets.back() + '\0';
    }
    bool ok = false;
    const std::string expected = test::runPython(SHEETS_SCRIPT, input, ok);
    ASSERT_TRUE(ok);
    std::size_t position = 0;
    std::size_t declarations = 0;
    for (const std::string& sheet : sheets) {
        // Each sheet's answer ends at the next "=\n", and position moves past it, so the blocks
        // are taken in the order the sheets were sent.
        const std::size_t end = expected.find("=\n", position);
        ASSERT_NE(end, std::string::npos);
        const std::string theirs = expected.substr(position, end + 2 - position);
        position = end + 2;
        std::string mine;
        // Reading a generated sheet must not throw.
        EXPECT_EQ(test::outcome([&] { mine = ours(sheet); }), "ok") << sheet;
        // Maps the script's empty block "\n=\n" to the "=\n" that ours writes for no rules.
        EXPECT_EQ(mine, theirs == "\n=\n" ? "=\n" : theirs) << sheet;
        // "D" sorts before "S", so a block with declarations starts with a D line; every later D
        // line follows a newline.
        for (std::size_t at = theirs.find("D "); at != std::string::npos; at = theirs.find("\nD ", at + 1))
            ++declarations;
    }
    // More than 1000 D lines show that the generated blocks are not mostly empty.
    EXPECT_GT(declarations, 1000u) << "the generated sheets carry declarations";
}
