// The CSS grammar: style sheets, declaration lists and the functional colour
// form, each row with its map or colour and its failure's kind and text; the
// whole-text history of readRules and its bound on stored bytes; hostile
// inputs in time linear in their length.
#include "TestSupport.h"

#include "libcss/Convert.h"
#include "libcss/Shims.h"
#include "libio/InputShim.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

using namespace tamrix;
using namespace tamrix::css;
using tamrix::css::test::dump;
using tamrix::css::test::outcome;

namespace {

// Holds the input, the expected dump of the map or colour, and the expected outcome string.
struct Row {
    std::string text;
    std::string map;
    std::string outcome;
};

// Seeds the map with a "stale" entry. No checked row expects that entry to survive, so readRules
// does not keep a map's prior contents.
std::string rulesOf(const std::string& text, std::string& result)
{
    RuleMap rules{{"stale", "x"}};
    result = outcome([&] { readRules(text, rules); });
    return dump(rules);
}

// Sums the key and value lengths, which is the measure that maxStoredBytes bounds in the test
// below.
std::size_t storedBytes(const RuleMap& rules)
{
    std::size_t bytes = 0;
    for (const auto& rule : rules)
        bytes += rule.first.size() + rule.second.size();
    return bytes;
}

} // namespace

// Selectors are lowercased, and a descendant chain keeps only its last part ("div p" becomes p).
// Repeated selectors join their bodies with ';', and empty bodies add empty pieces ("a:b;;c:d").
// Comments vanish, @import is skipped, @media contents are flattened, and stray '}' or ';' after a
// rule are skipped. A '/' outside a comment fails.
TEST(GrammarTest, StyleSheets)
{
    const Row rows[] = {
        {"p { color: red }", "{'p': 'color: red '}", "ok"},
        {"H1, h2 { COLOR: Red }", "{'h1': 'color: red ', 'h2': 'color: red '}", "ok"},
        {"div p {color:red}", "{'p': 'color:red'}", "ok"},
        {"ul li a{x:y}", "{'a': 'x:y'}", "ok"},
        {"a:hover {color:red}", "{'a:hover': 'color:red'}", "ok"},
        {"input[type=text] {}", "{'input[type=text]': ''}", "ok"},
        {"p{a:b} p{c:d}", "{'p': 'a:b;c:d'}", "ok"},
        {"p{} p{a:b} p{} p{c:d}", "{'p': 'a:b;;c:d'}", "ok"},
        {"{color:red}", "{'': 'color:red'}", "ok"},
        {"a, {x:y}", "{'a': 'x:y'}", "ok"},
        {"/* c */ p /* d */ , /**/ q/***/{ /* e */x:y}", "{'p': 'x:y', 'q': 'x:y'}", "ok"},
        {"@import url(x.css); p{x:y}", "{'p': 'x:y'}", "ok"},
        {"@import a; @import b;\n p{x:y}", "{'p': 'x:y'}", "ok"},
        {"@media screen { p { x: y } }", "{'p': 'x: y '}", "ok"},
        {"p{x:y}}};; } /**/ ;", "{'p': 'x:y'}", "ok"},
        {"{{{x}}}", "{'': '{{x'}", "ok"},
        {"", "{}", "ok"},
        {"p { x: y; /* note */ }", "{'p': 'x: y;  '}", "ok"},
        {"p{A/**/B}", "{'p': 'ab'}", "ok"},
        {"@font-face { font-family: x }", "{}", "MatchFailed: { expected"},
        {"a { b: url(/x.png) }", "{}", "MatchFailed: CSS comment string: /* expected"},
        {"p { x: y", "{}", "MatchFailed: } expected"},
        {"a,,b {}", "{}", "MatchFailed: CSS selector expected"},
        {"p { x: y } @import z;", "{'p': 'x: y '}", "MatchFailed: { expected"},
        {"<!-- p { x: y } -->", "{'p': 'x: y '}", "MatchFailed: { expected"},
        {"p{x:y} q{/* open", "{'p': 'x:y'}", "ParseFailed: CSS comment not terminated"},
        {"p{x:y} q{x/*/", "{'p': 'x:y'}", "ParseFailed: CSS comment not terminated"},
        {"p{x:y} @import url(x.css)", "{'p': 'x:y'}", "ParseFailed: CSS unterminated @include/nesting"},
        {"p{x:y} /x", "{}", "MatchFailed: CSS comment string: /* expected"},
        {"p{x:y} /* open", "{}", "ParseFailed: CSS comment not terminated"},
        {"  ", "{}", "MatchFailed: { expected"},
    };
    for (const Row& row : rows) {
        std::string result;
        EXPECT_EQ(rulesOf(row.text, result), row.map) << row.text;
        EXPECT_EQ(result, row.outcome) << row.text;
    }
}

// Names and values are lowercased. A value keeps only its first word ("12px arial" becomes "12px",
// "rgb(255, 0, 0)" becomes "rgb(255,"). A later duplicate wins, and "!important" is dropped.
TEST(GrammarTest, DeclarationLists)
{
    const Row rows[] = {
        {"color:red;;font-size : 12PX", "{'color': 'red', 'font-size': '12px'}", "ok"},
        {"color: red; color: blue", "{'color': 'blue'}", "ok"},
        {"font: 12px arial; color: Red !important;", "{'color': 'red', 'font': '12px'}", "ok"},
        {"color: rgb(255, 0, 0)", "{'color': 'rgb(255,'}", "ok"},
        {"/* a */ color /* b */ : /* c */ red /* d */ ; ;", "{'color': 'red'}", "ok"},
        {"COLOR:#FFF", "{'color': '#fff'}", "ok"},
        {"", "{}", "ok"},
        {"color red", "{}", "MatchFailed: : expected"},
        {"   ", "{}", "MatchFailed: CSS atom expected"},
        {"a:b; c", "{'a': 'b'}", "MatchFailed: : expected"},
        {"a:b; c:", "{'a': 'b'}", "MatchFailed: CSS atom expected"},
        {"a:b; c:d e/x;f:g", "{'a': 'b', 'c': 'd', 'f': 'g'}", "ok"},
        {"a:b; c:d /x", "{'a': 'b'}", "MatchFailed: CSS comment string: /* expected"},
        {"a:b; c:/x", "{'a': 'b'}", "MatchFailed: CSS comment string: /* expected"},
        {"a:b; c:d; /* open", "{'a': 'b'}", "ParseFailed: CSS comment not terminated"},
    };
    for (const Row& row : rows) {
        // The stale entry is gone in every row, including failing ones, so readProperties replaces
        // the whole map.
        PropertyMap properties{{"stale", "x"}};
        EXPECT_EQ(outcome([&] { readProperties(row.text, properties); }), row.outcome) << row.text;
        EXPECT_EQ(dump(properties), row.map) << row.text;
    }
}

TEST(GrammarTest, DeclarationListsKeepingSomeNames)
{
    // Only these names are kept, matched after lowercasing; a parse failure still stops at the bad
    // declaration.
    const std::set<std::string> names = {"color", "float"};
    const Row rows[] = {
        {"a:b; COLOR: Red; x: y; float: left; color: blue", "{'color': 'blue', 'float': 'left'}", "ok"},
        {"color: red; a:b; c", "{'color': 'red'}", "MatchFailed: : expected"},
        {"a:b; c:d", "{}", "ok"},
    };
    for (const Row& row : rows) {
        PropertyMap properties{{"stale", "x"}};
        EXPECT_EQ(outcome([&] { readProperties(row.text, properties, names); }), row.outcome) << row.text;
        EXPECT_EQ(dump(properties), row.map) << row.text;
    }
}

TEST(GrammarTest, Atoms)
{
    std::string word;
    // io::parse returns the number of characters consumed. The atom stops before ':', giving 9 for
    // "Font-Size".
    EXPECT_EQ(io::parse("Font-Size: 3", css_atom(word)), 9u);
    EXPECT_EQ(word, "font-size");
    EXPECT_EQ(io::parse("a:hover, b", css_selector(word)), 7u);
    EXPECT_EQ(word, "a:hover");
    // The value consumes "12PX Arial" (10 characters) up to ';' but stores only its first word,
    // lowercased.
    EXPECT_EQ(io::parse("12PX Arial; x", css_value(word)), 10u);
    EXPECT_EQ(word, "12px");
    EXPECT_EQ(outcome([&] { io::parse(";", css_atom(word)); }), "MatchFailed: CSS atom expected");
    EXPECT_EQ(outcome([&] { io::parse("{", css_selector(word)); }), "MatchFailed: CSS selector expected");
    SelectorSet selectors;
    // Consumption stops before '{' after 12 characters. "div  P" contributes only p, and the
    // trailing comma adds nothing.
    EXPECT_EQ(io::parse("h1, div  P ,{", css_selectors(selectors)), 12u);
    EXPECT_EQ(selectors, (SelectorSet{"h1", "p"}));
}

// Blanks are allowed around the parts, and trailing text is ignored. Components are stored as they
// are read, so a failure keeps earlier ones and leaves later ones at 9 ("rgb(1,x,0)" gives (1, 9,
// 9)). Values above 255 or 100% overflow, and negative values underflow.
TEST(GrammarTest, FunctionalColours)
{
    const Row rows[] = {
        {"rgb(255,0,0)", "(255, 0, 0)", "ok"},
        {"RGB( 10 , 20 , 30 )", "(10, 20, 30)", "ok"},
        {" rgb (1,2,3)", "(1, 2, 3)", "ok"},
        {"rgb(50%,0,100%)", "(127, 0, 255)", "ok"},
        {"rgb(+5,0%,1%)", "(5, 0, 2)", "ok"},
        {"rgb(1,2,3) and more", "(1, 2, 3)", "ok"},
        {"rgb(256,0,0)", "(9, 9, 9)", "ParseFailed: numeric overflow"},
        {"rgb(101%,0,0)", "(9, 9, 9)", "ParseFailed: numeric overflow"},
        {"rgb(1000%,0,0)", "(9, 9, 9)", "ParseFailed: numeric overflow"},
        {"rgb(-1,0,0)", "(9, 9, 9)", "ParseFailed: numeric underflow"},
        {"rgb(1,x,0)", "(1, 9, 9)", "ParseFailed: not a number"},
        {"rgb(1,%,0)", "(1, 9, 9)", "ParseFailed: not a number"},
        {"rgb(1,2%%,0)", "(1, 9, 9)", "ParseFailed: not a number"},
        {"rgb(10,20)", "(10, 20, 9)", "MatchFailed: , expected"},
        {"rgb(,0,0)", "(9, 9, 9)", "MatchFailed: RGB value expected"},
        {"rgb(1,2,3", "(1, 2, 3)", "MatchFailed: ) expected"},
        {"x rgb(1,2,3)", "(9, 9, 9)", "MatchFailed: rgb expected"},
        {"rgb[1,2,3]", "(9, 9, 9)", "MatchFailed: ( expected"},
    };
    for (const Row& row : rows) {
        RgbColor color(9, 9, 9);
        EXPECT_EQ(outcome([&] { io::parse(row.text, rgb_color(color)); }), row.outcome) << row.text;
        EXPECT_EQ(dump(color), row.map) << row.text;
    }
    // Every percentage: p * 255 / 100, truncated.
    for (unsigned int p = 0; p <= 100; ++p) {
        RgbColor color;
        io::parse("rgb(" + std::to_string(p) + "%,0,0)", rgb_color(color));
        EXPECT_EQ(color.red, p * 255 / 100) << p;
    }
}

// The closing-brace repetition rewinds over what follows a second "}": on a
// stream with the usual history that can fail, and readRules does not.
TEST(GrammarTest, RewindOverLongTailsNeedsTheWholeText)
{
    // The tail after "}}" holds 400 blanks before the '/'.
    const std::string text = "p{x:y}}" + std::string(400, ' ') + "/x";
    RuleMap rules;
    EXPECT_EQ(outcome([&] { io::parse(text, css_rules(rules, maxStoredBytes(text.size()))); }),
              "RewindFailed: Rewind limit exceeded")
        << "the usual stream cannot go back";

    std::string result;
    EXPECT_EQ(rulesOf(text, result), "{'p': 'x:y'}");
    EXPECT_EQ(result, "MatchFailed: CSS comment string: /* expected");

    // Ten thousand semicolons and a 100,000-star comment after the doubled brace still parse
    // fully.
    const std::string comments = "p{x:y}}" + std::string(10000, ';') + "/* " +
                                 std::string(100000, '*') + " */ q{z:w}";
    EXPECT_EQ(rulesOf(comments, result), "{'p': 'x:y', 'q': 'z:w'}");
    EXPECT_EQ(result, "ok");
}

TEST(GrammarTest, StoredBytesAreBounded)
{
    // An empty text allows 1 MiB, and a 10-byte text allows 80 bytes more.
    EXPECT_EQ(maxStoredBytes(0), 1024u * 1024u);
    EXPECT_EQ(maxStoredBytes(10), 80u + 1024u * 1024u);

    // 100,000 selectors sharing a 1 MB body: nothing of the rule is stored.
    std::string text = "p{x:y} ";
    for (int i = 0; i < 100000; ++i)
        text += (i ? ",a" : "a") + std::to_string(i);
    text += "{" + std::string(1000000, 'x') + "}";
    RuleMap rules;
    // Storing the 1 MB body under each of the 100,000 selectors would take about 100 GB; the bound
    // stops that within the CPU-time limit and keeps the earlier p rule.
    const double start = test::cpuSeconds();
    EXPECT_EQ(outcome([&] { readRules(text, rules); }),
              "SizeExceeded: Size limit exceeded: CSS style sheet");
    EXPECT_LT(test::cpuSeconds() - start, 5.0);
    EXPECT_EQ(dump(rules), "{'p': 'x:y'}");

    // Groups of 20 selectors with 10 KB bodies: the bound falls between two
    // rules, and every rule before it is kept whole.
    text.clear();
    const std::string body(10000, 'y');
    for (int rule = 0; rule < 20; ++rule) {
        for (int i = 0; i < 20; ++i)
            text += (i ? ",s" : "s") + std::to_string(rule) + "_" + std::to_string(i);
        text += "{" + body + "}\n";
    }
    EXPECT_EQ(outcome([&] { readRules(text, rules); }),
              "SizeExceeded: Size limit exceeded: CSS style sheet");
    const std::size_t bound = maxStoredBytes(text.size());
    const std::size_t stored = storedBytes(rules);
    std::size_t ruleCost = 0;
    for (int i = 0; i < 20; ++i)
        ruleCost += body.size() + ("s" + std::to_string(rules.size() / 20) + "_" + std::to_string(i)).size();
    EXPECT_EQ(rules.size() % 20, 0u);
    EXPECT_GT(rules.size(), 0u);
    EXPECT_LE(stored, bound);
    EXPECT_GT(stored + ruleCost, bound);
    for (const auto& rule : rules)
        EXPECT_EQ(rule.second, body) << rule.first;

    // One selector growing by accumulation.
    text.clear();
    for (int rule = 0; rule < 200; ++rule)
        text += "p{" + body + "}";
    EXPECT_EQ(outcome([&] { readRules(text, rules); }), "ok") << "one copy of each body fits";
    EXPECT_EQ(rules["p"].size(), 200 * body.size() + 199);
}

// Each fixture ends in time linear in its length (a quadratic walk over a
// few megabytes would take minutes); CPU time is generous for loaded CI.
TEST(GrammarTest, HostileSheetsEndQuickly)
{
    // Each row is about 2 MiB or several hundred kilobytes long. A row with an empty expected map
    // skips the map check.
    constexpr std::size_t SIZE = 2 * 1024 * 1024;
    const Row rows[] = {
        {"p{} q{/*" + std::string(SIZE, 'x'), "{'p': ''}", "ParseFailed: CSS comment not terminated"},
        {"p{} @" + std::string(SIZE, 'x'), "{'p': ''}", "ParseFailed: CSS unterminated @include/nesting"},
        {std::string(100000, '{') + std::string(100000, '}'), "", "ok"},
        {std::string(100000, '{') + "x", "{}", "MatchFailed: } expected"},
        {std::string(1000000, '}'), "{}", "MatchFailed: { expected"},
        {std::string(SIZE, ' ') + "p{x:y}" + std::string(SIZE, ';'), "{'p': 'x:y'}", "ok"},
        {"p{x:y} " + std::string(SIZE, 'a'), "{'p': 'x:y'}", "MatchFailed: { expected"},
        {"p{x:y} " + std::string(SIZE / 4, 'a') + std::string(SIZE / 4, ' '), "{'p': 'x:y'}",
         "MatchFailed: { expected"},
    };
    for (const Row& row : rows) {
        const double start = test::cpuSeconds();
        std::string result;
        const std::string map = rulesOf(row.text, result);
        EXPECT_LT(test::cpuSeconds() - start, 2.0) << row.text.substr(0, 20);
        if (!row.map.empty()) {
            EXPECT_EQ(map, row.map) << row.text.substr(0, 20);
        }
        EXPECT_EQ(result, row.outcome) << row.text.substr(0, 20);
    }

    // The functional colour form over megabytes of digits.
    double start = test::cpuSeconds();
    // Two MiB of digits overflow; two MiB of blanks after the commas end in a missing value.
    EXPECT_EQ(outcome([&] { toRgbColor("rgb(" + std::string(SIZE, '7')); }),
              "ParseFailed: numeric overflow");
    EXPECT_EQ(outcome([&] { toRgbColor("RGB(1,2," + std::string(SIZE, ' ')); }),
              "MatchFailed: RGB value expected");
    EXPECT_LT(test::cpuSeconds() - start, 2.0);

    // A long declaration list, as a whole list and as a rule body.
    std::string list;
    // The names cycle through 50,000 values, so the map ends with 50,000 entries whatever the
    // list's length. The same list is then parsed again as one rule's body.
    for (int i = 0; list.size() < SIZE; ++i)
        list += "name" + std::to_string(i % 50000) + ": value" + std::to_string(i) + " more;";
    start = test::cpuSeconds();
    PropertyMap properties;
    EXPECT_EQ(outcome([&] { readProperties(list, properties); }), "ok");
    EXPECT_EQ(properties.size(), 50000u);
    std::string result;
    rulesOf("p{" + list + "}", result);
    EXPECT_EQ(result, "ok");
    EXPECT_LT(test::cpuSeconds() - start, 2.0);
}
