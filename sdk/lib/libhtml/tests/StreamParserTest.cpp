/*
 * Checks the StreamParser tokeniser in three ways: through Recorder against a table of edge-case
 * inputs with their expected events, against PlainTokeniser on random and re-read inputs, and for
 * CPU time on large repetitive inputs. Recorder and PlainTokeniser both turn a document into event
 * strings, so agreement is a plain string comparison. CountingTokeniser keeps only counts, so the
 * timing runs measure tokenising rather than storing events.
 */
#include "TestSupport.h"

#include "libhtml/LimitExceeded.h"
#include "libhtml/StreamParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::html;
using namespace tamrix::html::test;

namespace {

// Space-joins the events into one line; no events give an empty string, matching the "" case.
std::string joined(const std::vector<std::string>& events)
{
    std::string out;
    for (const std::string& e : events)
        out += (out.empty() ? "" : " ") + e;
    return out;
}

// Adds whole copies of piece until at least bytes are reached, so the result can overshoot by less
// than one piece; the reserve covers that.
std::string repeat(const std::string& piece, std::size_t bytes)
{
    std::string out;
    out.reserve(bytes + piece.size());
    while (out.size() < bytes)
        out += piece;
    return out;
}

// Random documents from pieces that start, end and break constructs.
std::string randomDocument(std::mt19937& random)
{
    // The pieces open, close and cut every construct the tokeniser knows, plus quotes, spaces,
    // high bytes and NUL, so random joins produce unclosed and nested cases.
    static const char* const PIECES[] = {
        "<",      ">",         "/",        "!",       "?",        "-",      "--",    "-->",
        "<!--",   "<![CDATA[", "]]>",      "'",       "\"",       "=",      " ",     "\n",
        "a",      "b",         "B",        "9",       "script",   "STYLE",  "</",    "</ ",
        "<script>", "</script>", "<style>", "</style", "&",       "&amp;",  "<?",    "<!",
        "x y",    "\t",        "<a",       "<a '",    "</a",      "<p/",    " / ",   "=x",
        "'/'",    "''",        "?>",       "<?xml",   "<!DOCTYPE", "\x80",  "\xff",  "\0",
    };
    // Up to 39 pieces; zero gives an empty document.
    const std::size_t count = random() % 40;
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        const char* piece = PIECES[random() % (sizeof PIECES / sizeof PIECES[0])];
        // The NUL piece is an empty C string, so its byte is added by hand.
        if (*piece)
            out += piece;
        else
            out += '\0';
    }
    return out;
}

} // namespace

TEST(StreamParserTest, EventsOfTheEdgeCases)
{
    struct Case {
        const char* input;
        const char* events;
    };
    // A construct that cannot complete gives cdata(<), and the bytes after the "<" are read again
    // as text. For example, "<a href=x" has no ">" and gives cdata(<) then text(a href=x).
    const Case cases[] = {
        {"a < b", "text(a ) cdata(<) text( b)"},
        {"<b>x</b>", "open(b,) text(x) close(b)"},
        {"<H1>", "open(H1,)"},
        {"<p>\n</p>", "open(p,) text(\n) close(p)"},
        {"<br/>", "open(br,)"},
        {"<p/ class=x>", "open(p,[class=x])"},
        {"<img src=a.gif/>", "open(img,[src=a.gif/])"},
        {"<img src=a.gif alt='x y' ismap>", "open(img,[src=a.gif][alt=x y][ismap=])"},
        {"<a href = 'x' HREF=y>", "open(a,[href=x][HREF=y])"},
        {"<a title='x>y'>", "open(a,[title=x>y])"},
        {"<a =b>", "cdata(<) text(a =b>)"},
        {"<a href=x", "cdata(<) text(a href=x)"},
        {"<a href=", "cdata(<) text(a href=)"},
        {"<a '/' \"\" b=>", "open(a,[b=])"},
        {"<a x='unclosed>", "cdata(<) text(a x='unclosed>)"},
        {"</p foo>", "close(p)"},
        {"</>", "cdata(<) text(/>)"},
        {"</p", "cdata(<) text(/p)"},
        {"<!DOCTYPE html>", "decl(DOCTYPE,html)"},
        {"<!DOCTYPE html  >", "decl(DOCTYPE,html  )"},
        {"<!DOCTYPE>", "cdata(<) text(!DOCTYPE>)"},
        {"<?xml version='1.0'?>", "xml(xml,[version=1.0])"},
        {"<?xml version='1.0'", "cdata(<) text(?xml version='1.0')"},
        {"<? x>", "cdata(<) text(? x>)"},
        {"<!-- a -- b -->", "comment( a -- b )"},
        {"<!---->", "comment()"},
        {"<!-->", "comment()"},
        {"<!-- a > b", "comment( a ) text( b)"},
        {"<!-- a > b > c", "comment( a ) text( b > c)"},
        {"<!-- a", "cdata(<) text(!-- a)"},
        {"<![CDATA[x<y]]>", "cdata(x<y)"},
        {"<![CDATA[]]>", "cdata()"},
        {"<![CDATA[x", "cdata(<) text(![CDATA[x)"},
        {"<![cdata[x]]>", "cdata(<) text(![cdata[x]]>)"},
        {"<script>if (a<b) x();</script>", "open(script,) cdata(if (a<b) x();) close(script)"},
        {"<script>a</scr>b</SCRIPT>", "open(script,) cdata(a</scr>b) close(SCRIPT)"},
        {"<script>a</scriptx>b", "open(script,) cdata(a</scriptx>b)"},
        {"<style></style>", "open(style,) close(style)"},
        {"<script/>x", "open(script,) cdata(x)"},
        {"<script>x</ y>", "open(script,) cdata(<) text(script>x) cdata(<) text(/ y>)"},
        {"<1a>", "open(1a,)"},
        {"<a\x80>", "open(a,[\x80=])"},
        {"", ""},
    };
    Recorder recorder;
    PlainTokeniser plain;
    for (const Case& c : cases) {
        // Both the tokeniser and the plain reference must give the table's events, so the table
        // pins down the reference too.
        EXPECT_EQ(joined(recorder.run(c.input)), c.events) << c.input;
        EXPECT_EQ(joined(plain.run(c.input)), c.events) << c.input;
    }
}

TEST(StreamParserTest, AgreesWithThePlainAlgorithmOnRandomInput)
{
    // A fixed seed makes any failing input reproducible.
    std::mt19937 random(20240611);
    Recorder recorder;
    PlainTokeniser plain;
    for (int i = 0; i < 20000; ++i) {
        const std::string input = randomDocument(random);
        ASSERT_EQ(recorder.run(input), plain.run(input)) << "input: " << input;
    }
    // Random bytes over a small alphabet.
    const std::string alphabet = "<>/!?-'\"= a[]CDATAsctiplye&;";
    for (int i = 0; i < 20000; ++i) {
        // Up to 29 bytes per input.
        std::string input(random() % 30, ' ');
        for (char& c : input)
            c = alphabet[random() % alphabet.size()];
        ASSERT_EQ(recorder.run(input), plain.run(input)) << "input: " << input;
    }
}

TEST(StreamParserTest, RereadRegionsGiveThePlainEvents)
{
    // Unclosed constructs whose bytes are read again, as the caches see them.
    const char* const inputs[] = {
        "<a<a<a<a",
        "<a '<a '<a '<a '",
        "<a b<a b<a b>",
        "<script a=<script a=<script b>x</ y",
        "<script / / a=<b / c=<script / / >x</ ",
        "<style x='<style y=\"<style>'>a</ b",
        "<!-- <!-- > <!-- -->",
        "<![CDATA[ <![CDATA[ ]]>",
        "</a</a</a>",
        "<?x a=<?x b=<?y>",
        "<a ''=b <a ''<a x=>",
        "<a =<a b='<a c=\"<a>",
    };
    Recorder recorder;
    PlainTokeniser plain;
    for (const char* input : inputs)
        EXPECT_EQ(recorder.run(input), plain.run(input)) << input;
}

// Each fixture is about 2 MiB of a pattern whose constructs stay open, or a 10 MiB value. Reading
// each construct from its "<" to the end of input would make the time grow with the square of the
// size.
TEST(StreamParserTest, HostileInputIsTokenisedInLinearTime)
{
    const std::size_t size = 2 * 1024 * 1024;
    struct Fixture {
        const char* name;
        std::string input;
    };
    const Fixture fixtures[] = {
        {"comment openers", repeat("<!--", size)},
        {"comments closed by >", repeat("<!-- >", size)},
        {"tags in tags", repeat("<a", size)},
        {"quoted keys", repeat("<a '", size)},
        {"close tags", repeat("</a", size)},
        {"cdata openers", repeat("<![CDATA[", size)},
        {"script then bad ends", "<script>" + repeat("</ ", size)},
        {"scripts", repeat("<script>", size) + "</ "},
        {"attribute chains", repeat("<a b", size)},
        {"xml declarations", repeat("<?x '", size)},
        {"declarations", repeat("<!x ", size)},
        {"unclosed value", "<a title=\"" + std::string(10 * 1024 * 1024, 'v')},
        {"closed value", "<a title=\"" + std::string(10 * 1024 * 1024, 'v') + "\">"},
        // Each script tag lists the pairs up to the one ">"; the dropped "/"
        // keys between them cost nothing once walked.
        {"dropped keys in scripts",
         repeat("<script a=<script " + repeat("/ ", 8000), size) + ">x</ "},
    };
    for (const Fixture& f : fixtures) {
        CountingTokeniser tokeniser;
        const double start = cpuSeconds();
        // Only the parse is timed; building the fixtures is not.
        tokeniser.parse(f.input);
        const double used = cpuSeconds() - start;
        // cpuBudget widens the one-second bound in debug and sanitized builds.
        EXPECT_LT(used, cpuBudget(1.0)) << f.name;
        std::printf("%s: %.3f s\n", f.name, used);
        // At least one event shows the input was actually read.
        EXPECT_GT(tokeniser.events, 0u) << f.name;
    }
}
