#include "HostileDocuments.h"
#include "PlainBuilder.h"
#include "TestSupport.h"

#include "libhtml/DocumentParser.h"
#include "libhtml/LimitExceeded.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

using namespace tamrix;
using namespace tamrix::html;
using namespace tamrix::html::test;

namespace {

// The dump, or "limit: <text>" after LimitExceeded.
std::string build(DocumentParser& parser, const std::string& input)
{
    try {
        return dumpDocument(parser.parse(input));
    } catch (const LimitExceeded& e) {
        return "limit: " + e.message();
    }
}

std::string build(const std::string& input)
{
    DocumentParser parser;
    return build(parser, input);
}

// Random documents over the tags whose rules differ, with texts, blanks,
// references, comments and stray end tags.
std::string randomDocument(std::mt19937& random, std::size_t maxItems)
{
    static const char* const TAGS[] = {
        "b",     "i",        "a",     "p",       "div",     "del",    "ins",      "address",
        "form",  "table",    "tr",    "td",      "th",      "tbody",  "thead",    "tfoot",
        "ul",    "li",       "dl",    "dt",      "dd",      "span",   "br",       "hr",
        "area",  "map",      "html",  "head",    "body",    "title",  "select",   "option",
        "button", "pre",     "h1",    "font",    "center",  "object", "param",    "frameset",
        "frame", "noframes", "label", "fieldset", "legend", "caption", "col",     "colgroup",
        "img",   "input",    "optgroup", "dir",  "blink",   "document", "textarea", "blockquote",
    };
    static const char* const TEXTS[] = {
        "x", " y ", "\n", "a&amp;b", "&lt;", " &nbsp; ", "&#9;", "z&bogus w", "<!--c-->", "<",
        "  ", "q&#65",
    };
    const std::size_t count = random() % maxItems;
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned kind = random() % 10;
        const char* tag = TAGS[random() % (sizeof TAGS / sizeof TAGS[0])];
        if (kind < 4) {
            out += std::string("<") + tag;
            if (random() % 4 == 0)
                out += " class=k" + std::to_string(random() % 3);
            out += ">";
        } else if (kind < 7) {
            out += std::string("</") + tag + ">";
        } else {
            out += TEXTS[random() % (sizeof TEXTS / sizeof TEXTS[0])];
        }
    }
    return out;
}

struct Outcome {
    std::string result; // "ok" or the limit's text
    double cpu = 0;
    std::uint64_t heap = 0;
    bool countMatches = false;
};

// Parses on a thread with a 256 KiB stack, measuring CPU time and heap.
Outcome parseHostile(const std::string& input)
{
    Outcome outcome;
    const bool ran = runOnStack(256 * 1024, [&] {
        DocumentParser parser;
        // The parser's one tree, also when a limit ends the parse below.
        Tree& tree = parser.parse("");
        const std::uint64_t before = heapInUse();
        resetHeapPeak();
        const double start = cpuSeconds();
        try {
            parser.parse(input);
            outcome.result = "ok";
        } catch (const LimitExceeded& e) {
            outcome.result = e.message();
        } catch (const std::exception& e) {
            outcome.result = std::string("unexpected: ") + e.what();
        }
        outcome.cpu = cpuSeconds() - start;
        outcome.heap = heapPeak() - before;
        // Also a tree left partial by a limit holds exactly the counted nodes.
        outcome.countMatches = parser.allocator().count() == tree.size();
    });
    if (!ran)
        outcome.result = "thread did not start";
    return outcome;
}

} // namespace

TEST(DocumentParserTest, TreesOfTheEdgeCases)
{
    struct Case {
        const char* input;
        const char* tree;
    };
    const Case cases[] = {
        {"", "DOCUMENT"},
        // The worked split, with and without text after the block.
        {"<b>x<p>y</p>z</b>", "DOCUMENT{B*{\"x\"} P{B{\"y\"}} B*{\"z\"}}"},
        {"<b>x<p>y</p></b>", "DOCUMENT{B*{\"x\"} P{B{\"y\"}}}"},
        {"<b class=c>x<p>y</p>z</b>",
         "DOCUMENT{B*[class=c]{\"x\"} P{B[class=c]{\"y\"}} B*[class=c]{\"z\"}}"},
        {"<![CDATA[]]><!---->", "DOCUMENT{\"\" <!>}"},
        // Blanks.
        {"a \t\n b", "DOCUMENT{\"a b\"}"},
        {"  x", "DOCUMENT{\"x\"}"},
        {"   ", "DOCUMENT"},
        {"<b>x</b> <i>y</i>", "DOCUMENT{B{\"x\"} \" \" I{\"y\"}}"},
        {"<p>a</p> <p>b</p>", "DOCUMENT{P{\"a\"} P{\"b\"}}"},
        {"<p>x</p>\n<p>y</p>", "DOCUMENT{P{\"x\"} P{\"y\"}}"},
        {"<div> a </div> b", "DOCUMENT{DIV{\"a \"} \"b\"}"},
        {"a <!--c--> b", "DOCUMENT{\"a \" <!c> \"b\"}"},
        {"a < b", "DOCUMENT{\"a \" \"<\" \" b\"}"},
        {"a&nbsp; b", "DOCUMENT{\"a b\"}"},
        // References.
        {"x&amp;y &bogus z &#65", "DOCUMENT{\"x&y &bogus z &#65\"}"},
        {"&copy2024", "DOCUMENT{\"\xA9" "2024\"}"},
        // Attributes.
        {"<a href=\"  x&lt;y\n\">", "DOCUMENT{A[href=x<y]}"},
        {"<a \x80x=1 y=2>", "DOCUMENT{A[y=2]}"},
        {"<a title=\"a\x01\x7f b\tc\">", "DOCUMENT{A[title=a bc]}"},
        {"<a HREF=1 href=2>", "DOCUMENT{A[HREF=2]}"},
        {"<a x='&#9;' y='&#1;z'>", "DOCUMENT{A[x=][y=\x01z]}"},
        // Unknown names and the document's own name are ignored.
        {"<blink a=b>x</blink><document>", "DOCUMENT{\"x\"}"},
        // Implicit closes.
        {"<p>a<div>b</div>", "DOCUMENT{P{\"a\"} DIV{\"b\"}}"},
        {"<li>a<div>b</div>", "DOCUMENT{LI{\"a\" DIV{\"b\"}}}"},
        {"<div>a<div>b", "DOCUMENT{DIV{\"a\" DIV{\"b\"}}}"},
        {"<p><p>", "DOCUMENT{P P}"},
        {"<ul><li>a<li>b</ul>", "DOCUMENT{UL{LI{\"a\"} LI{\"b\"}}}"},
        {"<a>1<a>2", "DOCUMENT{A{\"1\"} A{\"2\"}}"},
        {"<a><b>1<a>2", "DOCUMENT{A{B{\"1\" A{\"2\"}}}}"},
        // Deferring parents.
        {"<address><p>x</p></address>", "DOCUMENT{ADDRESS{P{\"x\"}}}"},
        {"<body><del><div>x</div></del>", "DOCUMENT{BODY{DEL{DIV{\"x\"}}}}"},
        {"<b><del><div>x</div></del></b>", "DOCUMENT{DIV{B{DEL{\"x\"}}}}"},
        {"<form>a<form>b</form>c</form>", "DOCUMENT{FORM{\"a\" \"b\" \"c\"}}"},
        // Tables and lists.
        {"<table><td>x</td></table>", "DOCUMENT{TABLE{TD{\"x\"}}}"},
        {"<table><th>x</th></table>", "DOCUMENT{\"x\" TABLE}"},
        {"<td>x</td>", "DOCUMENT{\"x\"}"},
        {"<table><tr><td>a<tr><td>b</table>",
         "DOCUMENT{TABLE{TR{TD{\"a\"}} TR{TD{\"b\"}}}}"},
        {"<table><tr>x<script>s</script></tr></table>",
         "DOCUMENT{\"x\" SCRIPT{\"s\"} TABLE{TR}}"},
        {"<table>x</table>", "DOCUMENT{\"x\" TABLE}"},
        {"<ul>x<li>y</ul>", "DOCUMENT{\"x\" UL{LI{\"y\"}}}"},
        {"<div><tr>x</tr></div>", "DOCUMENT{DIV{\"x\"}}"},
        {"<table><tr><td><b>x</td>y<td>z</table>",
         "DOCUMENT{TABLE{TR{TD{B{\"x\" \"y\"}} TD{\"z\"}}}}"},
        // End tags.
        {"<b>x</b></b>", "DOCUMENT{B{\"x\"}}"},
        {"</b>x", "DOCUMENT{\"x\"}"},
        {"<br></br>", "DOCUMENT{BR}"},
        {"<ul><li>a</li></li>b", "DOCUMENT{\"b\" UL{LI{\"a\"}}}"},
        {"<html><head><title>T</title></head><body>x</body></html>",
         "DOCUMENT{HTML{HEAD{TITLE{\"T\"}} BODY{\"x\"}}}"},
        {"<head>x</head>", "DOCUMENT{\"x\" HEAD}"},
    };
    DocumentParser parser;
    PlainBuilder plain;
    for (const Case& c : cases) {
        EXPECT_EQ(build(parser, c.input), c.tree) << c.input;
        EXPECT_EQ(plain.run(c.input), c.tree) << c.input;
    }
}

TEST(DocumentParserTest, AgreesWithThePlainBuilderOnRandomDocuments)
{
    std::mt19937 random(77);
    DocumentParser parser;
    PlainBuilder plain;
    for (int i = 0; i < 20000; ++i) {
        const std::string input = randomDocument(random, 50);
        ASSERT_EQ(build(parser, input), plain.run(input)) << "input: " << input;
    }
    // Longer ones: deeper chains of open nodes and more splits.
    for (int i = 0; i < 300; ++i) {
        const std::string input = randomDocument(random, 600);
        ASSERT_EQ(build(parser, input), plain.run(input)) << "input: " << input;
    }
}

TEST(DocumentParserTest, LongChainsAndSplitsMatchThePlainBuilder)
{
    // The shapes of the hostile fixtures, small enough for the reference.
    const std::string inputs[] = {
        repeat("<span>", 300) + repeat("<area>", 500) + "x" + repeat("</span>", 100) + "<area>",
        repeat("<del>", 300) + repeat("<hr>", 300) + "<p>y" + repeat("<div>", 50),
        "<b>" + repeat("<div>", 400) + "z",
        "<b><div>" + repeat("<div>a</div>", 300) + "</div>",
        "<b title=t>" + repeat("<p>x</p>", 200) + "</b>",
        repeat("<i><b>", 100) + repeat("<table><tr><td>c", 20) + repeat("</b>", 50) + "<p>q",
        repeat("<ul><li><a>", 100) + repeat("<dd>", 30) + repeat("</li>", 40) + "<form><form>",
        repeat("<address><del>", 80) + "<p>" + repeat("<ins><div>d</div>", 60),
    };
    DocumentParser parser;
    PlainBuilder plain;
    for (const std::string& input : inputs)
        EXPECT_EQ(build(parser, input), plain.run(input)) << input.substr(0, 80);
}

TEST(DocumentParserTest, LimitsAndParsingAgain)
{
    DocumentParser parser;
    // 10000 open nodes parse; the 10001st, or text in the 10000th, do not.
    EXPECT_EQ(parser.parse(repeat("<span>", 10000)).size(), 10001u);
    EXPECT_EQ(build(parser, repeat("<span>", 10001)), "limit: Nesting limit exceeded");
    EXPECT_EQ(build(parser, repeat("<span>", 10000) + "x"), "limit: Nesting limit exceeded");
    // With the document node, 99999 BR are 100000 nodes.
    EXPECT_EQ(parser.parse(repeat("<br>", 99999)).size(), 100000u);
    EXPECT_EQ(parser.allocator().count(), 100000u);
    EXPECT_EQ(build(parser, repeat("<br>", 100000)), "limit: Node limit exceeded");
    EXPECT_EQ(parser.allocator().count(), 100000u);

    // The same parser parses again, from an empty tree.
    Tree& first = parser.parse("<b>one</b>");
    EXPECT_EQ(dumpDocument(first), "DOCUMENT{B{\"one\"}}");
    Tree& second = parser.parse("<i>two</i>");
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(dumpDocument(first), "DOCUMENT{I{\"two\"}}");
    EXPECT_EQ(parser.allocator().count(), 3u);
}

TEST(DocumentParserTest, AttributeDataIsBoundedWhenScriptTagsAreReadAgain)
{
    // A script tag whose content fails is read again from after its "<";
    // each script tag inside its attributes reports the rest of them again.
    const std::string again = "<script " + repeat("a=<script ", 20000) + ">x</ ";
    EXPECT_EQ(build(again), "limit: Attribute limit exceeded");
    // Ordinary attribute-heavy documents stay far below the bound.
    const std::string many = "<p " + repeat("k=v ", 200000) + ">" + repeat("<b x=1 y=2>t</b>", 20000);
    DocumentParser parser;
    EXPECT_EQ(parser.parse(many).size(), 1u + 1 + 20000 * 2);
}

TEST(DocumentParserTest, HostileDocumentsEndQuicklyInBoundedMemory)
{
    for (const HostileDocument& f : hostileDocuments()) {
        const Outcome outcome = parseHostile(f.input);
        EXPECT_EQ(outcome.result, f.result) << f.name;
        EXPECT_LT(outcome.cpu, cpuBudget(1.0)) << f.name;
        EXPECT_LE(outcome.heap, 32 * f.input.size() + 64 * 1024 * 1024) << f.name;
        EXPECT_TRUE(outcome.countMatches) << f.name;
        std::printf("%-28s %-24s %.3f s %6.1f MB\n", f.name, outcome.result.c_str(), outcome.cpu,
                    static_cast<double>(outcome.heap) / (1024 * 1024));
    }
}
