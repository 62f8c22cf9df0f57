// Helpers of the HTML library's tests: an event recorder over the
// tokeniser, the tokeniser's plain algorithm (read every construct from its
// "<", without position caches) as a reference, tree dumps, CPU time, and
// the shared small-stack runner and heap counter.
#pragma once

#include "libbase/tests/support/HeapCounter.h"
#include "libbase/tests/support/RunOnStack.h"
#include "libhtml/DocumentParser.h"
#include "libhtml/MemoryStream.h"
#include "libhtml/Node.h"
#include "libhtml/ParseFailure.h"
#include "libhtml/StreamParser.h"

#include <time.h>

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace html {
namespace test {

// Writes one [name=value] per pair, in order, and nothing for no attributes, so "open(p,)" shows a
// tag without any.
inline std::string formatAttributes(const StreamParser::Attributes& attributes)
{
    std::string text;
    for (const auto& pair : attributes)
        text += "[" + pair.first + "=" + pair.second + "]";
    return text;
}

// Records every event as one string, e.g. "open(img,[src=a.gif])".
class Recorder : public StreamParser {
public:
    std::vector<std::string> events;

    // Clears first, so one recorder serves many inputs; returns a copy of the events.
    std::vector<std::string> run(const std::string& input)
    {
        events.clear();
        parse(input);
        return events;
    }

protected:
    void onXmlDeclaration(const std::string& name, const Attributes& attributes) override
    {
        events.push_back("xml(" + name + "," + formatAttributes(attributes) + ")");
    }
    void onDeclaration(const std::string& name, const std::string& text) override
    {
        events.push_back("decl(" + name + "," + text + ")");
    }
    void onComment(const std::string& text) override { events.push_back("comment(" + text + ")"); }
    void onText(const std::string& text) override { events.push_back("text(" + text + ")"); }
    void onCdata(const std::string& text) override { events.push_back("cdata(" + text + ")"); }
    void onOpen(const std::string& name, const Attributes& attributes) override
    {
        events.push_back("open(" + name + "," + formatAttributes(attributes) + ")");
    }
    void onClose(const std::string& name) override { events.push_back("close(" + name + ")"); }
};

// Counts events and their bytes without keeping them.
class CountingTokeniser : public StreamParser {
public:
    // One per callback.
    std::uint64_t events = 0;
    // Name and text bytes; for attribute lists only the number of pairs is added, not their bytes.
    std::uint64_t bytes = 0;

protected:
    void count(std::size_t n)
    {
        ++events;
        bytes += n;
    }
    void onXmlDeclaration(const std::string& n, const Attributes& a) override
    {
        count(n.size() + a.size());
    }
    void onDeclaration(const std::string& n, const std::string& t) override
    {
        count(n.size() + t.size());
    }
    void onComment(const std::string& t) override { count(t.size()); }
    void onText(const std::string& t) override { count(t.size()); }
    void onCdata(const std::string& t) override { count(t.size()); }
    void onOpen(const std::string& n, const Attributes& a) override { count(n.size() + a.size()); }
    void onClose(const std::string& n) override { count(n.size()); }
};

// The tokeniser's algorithm step by step as first written: each construct
// is read from its "<" with the stream's throwing steps, without any cache.
class PlainTokeniser {
public:
    // Chooses the construct from the bytes at the current position, trying "<![CDATA[" and "<!--"
    // before "<!" and "</" before "<". Any ParseFailure inside a construct rewinds to its "<",
    // skips that one byte and records it as cdata(<); reading then goes on from the next byte.
    std::vector<std::string> run(const std::string& input)
    {
        events.clear();
        MemoryStream s(input.data(), input.size());
        while (!s.atEnd()) {
            const std::uint64_t p = s.tell();
            try {
                if (s.lookahead("<![CDATA["))
                    cdataSection(s);
                else if (s.lookahead("<!--"))
                    comment(s);
                else if (s.lookahead("<?"))
                    xmlDeclaration(s);
                else if (s.lookahead("<!"))
                    declaration(s);
                else if (s.lookahead("</"))
                    closeTag(s);
                else if (s.lookahead("<"))
                    openTag(s);
                else
                    text(s);
            } catch (const ParseFailure&) {
                s.rewind(p);
                s.skip();
                events.push_back("cdata(<)");
            }
        }
        return events;
    }

    std::vector<std::string> events;

private:
    static bool alnum(int c) { return ascii::isAlnum(c); }
    // A key stops at whitespace, "=" or ">". A bare value stops only at whitespace or ">", so it
    // can hold "=" or "/", as "src=a.gif/" shows.
    static bool keyChar(int c) { return !ascii::isSpace(c) && c != '=' && c != '>'; }
    static bool valueChar(int c) { return !ascii::isSpace(c) && c != '>'; }
    static void skipSpace(MemoryStream& s)
    {
        while (ascii::isSpace(s.peek()))
            s.skip();
    }
    static char read(MemoryStream& s)
    {
        const char c = static_cast<char>(s.peek());
        s.skip();
        return c;
    }

    // Reads up to the next "<" or the end. It is only called when the current byte is not "<", so
    // the text is never empty.
    void text(MemoryStream& s)
    {
        std::string t;
        while (!s.atEnd() && s.peek() != '<')
            t += read(s);
        events.push_back("text(" + t + ")");
    }
    // Stops at the first "]]>". If the input ends first, consume throws and the "<" becomes cdata.
    void cdataSection(MemoryStream& s)
    {
        s.consume("<![CDATA[");
        std::string t;
        while (!s.atEnd() && !s.lookahead("]]>"))
            t += read(s);
        s.consume("]]>");
        events.push_back("cdata(" + t + ")");
    }
    // A comment ends at the first "-->". If the input ends without one but a ">" was seen, the
    // comment ends at the first ">" and reading resumes after it: "<!-- a > b" gives comment( a )
    // then text( b), and "<!-->" gives comment(). With neither, consume throws.
    void comment(MemoryStream& s)
    {
        s.consume("<!--");
        const std::uint64_t start = s.tell();
        bool seen = false;
        std::uint64_t first = 0;
        std::string t;
        while (!s.atEnd()) {
            if (s.lookahead("-->"))
                break;
            const std::uint64_t at = s.tell();
            const char c = read(s);
            t += c;
            if (c == '>' && !seen) {
                seen = true;
                first = at;
            }
        }
        if (s.atEnd() && seen) {
            // first is the position of that ">", and start is just past "<!--", so the text keeps
            // first - start bytes.
            s.rewind(first + 1);
            t = t.substr(0, first - start);
        } else {
            s.consume("-->");
        }
        events.push_back("comment(" + t + ")");
    }
    // Attributes run up to ">", and a bare "?" key is dropped through the marker, so "<?xml
    // version='1.0'?>" lists only version.
    void xmlDeclaration(MemoryStream& s)
    {
        s.consume("<?");
        const std::string name = s.sequence(alnum);
        skipSpace(s);
        const StreamParser::Attributes a = attributes(s, "?");
        s.consume(">");
        events.push_back("xml(" + name + "," + formatAttributes(a) + ")");
    }
    // The name is the alphanumeric run after "<!" and the text is everything up to ">", trailing
    // spaces kept, as "<!DOCTYPE html  >" shows.
    void declaration(MemoryStream& s)
    {
        s.consume("<!");
        const std::string name = s.sequence(alnum);
        skipSpace(s);
        const std::string t = s.sequence('>');
        s.consume(">");
        events.push_back("decl(" + name + "," + t + ")");
    }
    // Anything after the name up to ">" is skipped, so "</p foo>" gives close(p).
    void closeTag(MemoryStream& s)
    {
        s.consume("</");
        const std::string name = s.sequence(alnum);
        while (!s.atEnd() && s.peek() != '>')
            s.skip();
        s.consume(">");
        events.push_back("close(" + name + ")");
    }
    // A bare "/" key is dropped through the marker, so "<br/>" and "<p/ class=x>" give no "/"
    // attribute. After script or style, even a self-closed one, raw content follows.
    void openTag(MemoryStream& s)
    {
        s.consume("<");
        const std::string name = s.sequence(alnum);
        skipSpace(s);
        const StreamParser::Attributes a = attributes(s, "/");
        s.consume(">");
        events.push_back("open(" + name + "," + formatAttributes(a) + ")");
        if (ascii::compareNoCase(name, "script") == 0 || ascii::compareNoCase(name, "style") == 0)
            special(s, name);
    }
    // Content ends at a "</" followed by the same name in any case, and that close tag is left to
    // be read next; "</scr" or "</scriptx" do not end it. Without a close tag the content runs to
    // the end, and empty content adds no event.
    void special(MemoryStream& s, const std::string& name)
    {
        std::string content;
        while (!s.atEnd()) {
            if (s.lookahead("</")) {
                const std::uint64_t r = s.tell();
                s.consume("</");
                const std::string run = s.sequence(alnum);
                s.rewind(r);
                if (ascii::compareNoCase(run, name) == 0)
                    break;
            }
            content += read(s);
        }
        if (!content.empty())
            events.push_back("cdata(" + content + ")");
    }
    // Reads from the opening quote to the same quote. An unclosed quote takes the rest of the
    // input, so the tag fails, as the "<a x='unclosed>" case expects.
    static std::string quoted(MemoryStream& s)
    {
        const char q = read(s);
        std::string t;
        while (!s.atEnd() && s.peek() != q)
            t += read(s);
        s.skip();
        return t;
    }
    // Reads pairs until ">" or the end. A key may be quoted, and an empty key, as from "''", is
    // skipped without reading a value. After "=", a value is quoted or bare: "=" at the very end
    // of input fails the construct, while "=" right before ">" gives an empty value.
    static StreamParser::Attributes attributes(MemoryStream& s, const std::string& marker)
    {
        StreamParser::Attributes list;
        while (!s.atEnd() && s.peek() != '>') {
            const std::string key =
                s.peek() == '"' || s.peek() == '\'' ? quoted(s) : s.sequence(keyChar);
            skipSpace(s);
            if (key.empty())
                continue;
            std::string value;
            if (s.peek() == '=') {
                s.skip();
                skipSpace(s);
                if (s.peek() == '"' || s.peek() == '\'')
                    value = quoted(s);
                else if (s.atEnd())
                    throw ParseFailure("Empty sequence", __FILE__, __LINE__);
                else if (s.peek() != '>')
                    value = s.sequence(valueChar);
                skipSpace(s);
            }
            // A pair whose key equals the marker and whose value is empty is dropped; a quoted key
            // such as '/' counts too.
            if (!(key == marker && value.empty()))
                list.emplace_back(key, value);
        }
        return list;
    }
};

// One line per tree: TYPE, "*" for a copy, [name=value] per attribute,
// {children}; texts and comments quoted.
inline std::string dump(const Tree::node_base_type* parent)
{
    std::string out;
    // Recurses only into children that have children of their own, so a childless element prints
    // with no braces.
    for (Tree::const_sibling_iterator it = Tree::beginChildren(parent);
         it != Tree::endChildren(parent); ++it) {
        if (!out.empty())
            out += " ";
        const Node& node = *it;
        if (node.type() == PCDATA) {
            out += "\"" + node.content() + "\"";
        } else if (node.type() == COMMENT) {
            out += "<!" + node.content() + ">";
        } else {
            out += Node::typeToName(node.type());
            // The star marks nodes whose isCopy is set, such as the parts a split makes in
            // PlainBuilder.
            if (node.isCopy())
                out += "*";
            for (const std::string& name : node.attributes())
                out += "[" + name + "=" + node.attribute(name) + "]";
            if (it.node()->firstChild)
                out += "{" + dump(it.node()) + "}";
        }
    }
    return out;
}

// The whole tree, document node included.
inline std::string dumpDocument(const Tree& tree)
{
    // Passing the tree as the parent makes the DOCUMENT node the first item printed.
    return dump(&tree);
}

inline double cpuSeconds()
{
    // Counts the CPU time of the calling thread only, so other threads and waiting do not count
    // against a test's budget.
    timespec now;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// The CPU time a run may take: the release bound where the library is built
// optimised (NDEBUG comes with the release build types), more elsewhere.
#if defined(__SANITIZE_ADDRESS__)
#define TAMRIX_TEST_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
// Clang reports AddressSanitizer through __has_feature, while GCC defines __SANITIZE_ADDRESS__,
// which is checked above.
#define TAMRIX_TEST_SANITIZED 1
#endif
#endif

// Sanitizers and debug builds are slower than the release build by up to
// an order of magnitude.
inline double cpuBudget(double release)
{
#if defined(NDEBUG) && !defined(TAMRIX_TEST_SANITIZED)
    // For example, cpuBudget(1.0) is 1 s in an optimised build without a sanitizer.
    return release;
#else
    // Otherwise the same call allows 10 s.
    return release * 10;
#endif
}

// The shared test helpers: runs on a small thread stack, and the heap
// counter, whose operators HeapCounter.cpp takes in.
using ::tamrix::test::heapInUse;
using ::tamrix::test::heapPeak;
using ::tamrix::test::resetHeapPeak;
using ::tamrix::test::runOnStack;

} // namespace test
} // namespace html
} // namespace tamrix
