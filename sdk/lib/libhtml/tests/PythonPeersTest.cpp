// The tokeniser's events against Python's html.parser and the builder's
// trees against html5lib, on generated documents that both read alike:
// well-formed mails for html.parser; for html5lib, documents that write
// html, head, body and tbody and nest only as the rules accept.
#include "TestSupport.h"

#include "libhtml/DocumentParser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace tamrix;
using namespace tamrix::html;
using namespace tamrix::html::test;

namespace {

const char* const EVENTS_SCRIPT = R"PY(
import sys
from html.parser import HTMLParser

class Events(HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=False)
        self.events = []
        self.text = []
    def flush(self):
        if self.text:
            self.events.append('T ' + ''.join(self.text))
            self.text = []
    def add(self, event):
        self.flush()
        self.events.append(event)
    def handle_starttag(self, tag, attrs):
        self.add('S ' + tag + ''.join(' %s=%s' % (k, '' if v is None else v) for k, v in attrs))
    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
    def handle_endtag(self, tag):
        self.add('E ' + tag)
    def handle_data(self, data):
        self.text.append(data)
    def handle_entityref(self, name):
        self.text.append('&%s;' % name)
    def handle_charref(self, name):
        self.text.append('&#%s;' % name)
    def handle_comment(self, data):
        self.add('C ' + data)
    def handle_decl(self, data):
        self.add('D ' + data)
    def handle_pi(self, data):
        self.add('P ' + data)
    def unknown_decl(self, data):
        self.add('U ' + data)

out = open(sys.argv[2], 'w', encoding='latin-1', newline='\n')
for doc in open(sys.argv[1], 'rb').read().decode('latin-1').split('\0'):
    parser = Events()
    parser.feed(doc)
    parser.close()
    parser.flush()
    for event in parser.events:
        out.write(event.replace('\\', '\\\\').replace('\n', '\\n') + '\n')
    out.write('=\n')
)PY";

const char* const TREE_SCRIPT = R"PY(
import sys
try:
    import html5lib
except ImportError:
    sys.exit(3)

def words(text, out):
    if text:
        out.extend(text.split())

def walk(element, out):
    out.append('<%s>' % element.tag)
    words(element.text, out)
    for child in element:
        if isinstance(child.tag, str):
            walk(child, out)
        words(child.tail, out)
    out.append('</%s>' % element.tag)

out = open(sys.argv[2], 'w', encoding='latin-1', newline='\n')
for doc in open(sys.argv[1], 'rb').read().decode('latin-1').split('\0'):
    root = html5lib.parse(doc, treebuilder='etree', namespaceHTMLElements=False)
    tokens = []
    walk(root, tokens)
    out.write(' '.join(tokens) + '\n=\n')
)PY";

std::string escaped(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

std::string lower(std::string text)
{
    for (char& c : text)
        c = ascii::toLower(c);
    return text;
}

// Our events in the script's form, text and verbatim text merged.
class PeerEvents : public StreamParser {
public:
    std::string run(const std::string& doc)
    {
        m_out.clear();
        m_text.clear();
        parse(doc);
        flush();
        return m_out;
    }

protected:
    void add(const std::string& event)
    {
        flush();
        m_out += escaped(event) + "\n";
    }
    void flush()
    {
        if (!m_text.empty())
            m_out += escaped("T " + m_text) + "\n";
        m_text.clear();
    }
    void onXmlDeclaration(const std::string& name, const Attributes&) override { add("P " + name); }
    void onDeclaration(const std::string& name, const std::string& text) override
    {
        add("D " + name + " " + text);
    }
    void onComment(const std::string& text) override { add("C " + text); }
    void onText(const std::string& text) override { m_text += text; }
    void onCdata(const std::string& text) override { m_text += text; }
    void onOpen(const std::string& name, const Attributes& attributes) override
    {
        std::string event = "S " + lower(name);
        for (const auto& pair : attributes)
            event += " " + lower(pair.first) + "=" + pair.second;
        add(event);
    }
    void onClose(const std::string& name) override { add("E " + lower(name)); }

private:
    std::string m_out;
    std::string m_text;
};

void wordsOf(const std::string& text, std::string& out)
{
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && ascii::isSpace(static_cast<unsigned char>(text[i])))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !ascii::isSpace(static_cast<unsigned char>(text[i])))
            ++i;
        if (i > start)
            out += (out.empty() ? "" : " ") + text.substr(start, i - start);
    }
}

void treeOf(const Tree::node_type* node, std::string& out)
{
    const Node& value = node->value;
    if (value.type() == PCDATA) {
        wordsOf(value.content(), out);
        return;
    }
    if (value.type() == COMMENT)
        return;
    const std::string name = lower(Node::typeToName(value.type()));
    out += (out.empty() ? "<" : " <") + name + ">";
    for (const Tree::node_type* child = node->firstChild; child; child = child->next)
        treeOf(child, out);
    out += " </" + name + ">";
}

class Generator {
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    unsigned pick(unsigned n) { return m_random() % n; }

    std::string word()
    {
        static const char* const PARTS[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&eacute;",
                                            "&copy;", "&#65;", "&#x42;", "\xE9"};
        std::string w;
        const unsigned length = 1 + pick(7);
        for (unsigned i = 0; i < length; ++i)
            w += pick(12) == 0 ? PARTS[pick(9)] : std::string(1, static_cast<char>('a' + pick(26)));
        return w;
    }

    std::string words()
    {
        static const char* const BLANKS[] = {" ", " ", "  ", "\n", " \t"};
        std::string text = word();
        const unsigned n = pick(5);
        for (unsigned i = 0; i < n; ++i)
            text += BLANKS[pick(5)] + word();
        return text;
    }

    std::string mixedCase(const std::string& name)
    {
        std::string out = name;
        for (char& c : out)
            if (pick(3) == 0 && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        return out;
    }

    std::string attributes()
    {
        static const char* const NAMES[] = {"href", "class", "id", "title", "style", "data", "Alt"};
        std::string out;
        const unsigned n = pick(4);
        for (unsigned i = 0; i < n; ++i) {
            out += (pick(3) ? " " : "  ") + std::string(NAMES[pick(7)]);
            switch (pick(5)) {
            case 0:
                break;
            case 1:
                out += "=v" + std::to_string(pick(100));
                break;
            case 2:
                out += "='single " + std::to_string(pick(100)) + "'";
                break;
            default:
                out += (pick(2) ? "=\"" : " = \"") + std::string("x y>z/") + "\"";
            }
        }
        return out;
    }

    // A mail html.parser reads as we do.
    std::string mail(int depth)
    {
        std::string out;
        const unsigned n = 1 + pick(6);
        for (unsigned i = 0; i < n; ++i) {
            switch (pick(depth > 0 ? 9 : 4)) {
            case 0:
            case 1:
                out += words();
                break;
            case 2:
                out += "<!--" + words() + " - -->";
                break;
            case 3:
                out += pick(2) ? "<br/>" : "<img src=\"a.gif\" alt=x />";
                break;
            case 4:
                out += "<script>var a = 1 > 0 && b < 2;</script>";
                break;
            case 5:
                out += "<style type=\"text/css\">p { color: red }</style>";
                break;
            default: {
                static const char* const TAGS[] = {"div", "p", "b", "span", "a", "td", "h1", "font"};
                const std::string tag = mixedCase(TAGS[pick(8)]);
                out += "<" + tag + attributes() + ">" + mail(depth - 1) + "</" + mixedCase(tag) + ">";
            }
            }
        }
        return out;
    }

    std::string wellFormedMail()
    {
        return "<!DOCTYPE html>\n<" + mixedCase("html") + "><head><title>" + words() +
               "</title></head>\n<body" + attributes() + ">" + mail(4) + "</body></html>\n";
    }

    // Flow content: blocks, phrasing and text.
    std::string flow(int depth, bool inA)
    {
        std::string out;
        const unsigned n = 1 + pick(4);
        for (unsigned i = 0; i < n; ++i) {
            const unsigned kind = pick(depth > 0 ? 12 : 2);
            if (kind < 2) {
                out += phrasing(depth - 1, inA);
                continue;
            }
            switch (kind) {
            case 2:
            case 3: {
                static const char* const BLOCKS[] = {"div", "blockquote", "center"};
                const std::string tag = mixedCase(BLOCKS[pick(3)]);
                out += "<" + tag + ">" + flow(depth - 1, inA) + "</" + tag + ">";
                break;
            }
            case 4:
            case 5: {
                static const char* const HEADINGS[] = {"p", "h1", "h2", "h3"};
                const std::string tag = HEADINGS[pick(4)];
                out += "<" + tag + ">" + phrasing(depth - 1, inA) + "</" + tag + ">";
                break;
            }
            case 6: {
                const std::string tag = pick(2) ? "ul" : "ol";
                out += "<" + tag + ">";
                for (unsigned j = 0, m = 1 + pick(3); j < m; ++j)
                    out += "<li>" + flow(depth - 1, inA) + "</li>";
                out += "</" + tag + ">";
                break;
            }
            case 7:
                out += "<dl>";
                for (unsigned j = 0, m = 1 + pick(3); j < m; ++j)
                    out += pick(2) ? "<dt>" + phrasing(depth - 1, inA) + "</dt>"
                                   : "<dd>" + flow(depth - 1, inA) + "</dd>";
                out += "</dl>";
                break;
            case 8:
                out += "<table><tbody>";
                for (unsigned j = 0, m = 1 + pick(2); j < m; ++j) {
                    out += "<tr>";
                    for (unsigned k = 0, c = 1 + pick(3); k < c; ++k) {
                        const std::string cell = pick(3) ? "td" : "th";
                        out += "<" + cell + ">" + flow(depth - 1, inA) + "</" + cell + ">";
                    }
                    out += "</tr>";
                }
                out += "</tbody></table>";
                break;
            case 9:
                out += "<pre>" + word() + " " + phrasing(depth - 1, inA, true) + "</pre>";
                break;
            default:
                out += phrasing(depth - 1, inA);
            }
        }
        return out;
    }

    // Phrasing content: inline elements and text (no "a" inside an "a",
    // no image directly in a "pre").
    std::string phrasing(int depth, bool inA, bool inPre = false)
    {
        std::string out;
        const unsigned n = 1 + pick(4);
        for (unsigned i = 0; i < n; ++i) {
            const unsigned kind = pick(depth > 0 ? 8 : 3);
            if (kind < 3) {
                out += words() + (pick(2) ? " " : "");
            } else if (kind == 3) {
                out += pick(2) || inPre ? "<br>" : "<img src=x>";
            } else {
                static const char* const INLINE[] = {"b", "i", "em", "strong", "span", "code", "a"};
                const std::string tag = INLINE[pick(inA ? 6 : 7)];
                out += "<" + mixedCase(tag) + ">" + phrasing(depth - 1, inA || tag == "a") + "</" +
                       tag + ">";
            }
        }
        return out;
    }

    std::string acceptedDocument()
    {
        return "<!DOCTYPE html><html><head><title>" + words() + "</title></head><body>" +
               flow(5, false) + "</body></html>";
    }

private:
    std::mt19937 m_random;
};

// Runs a script over the documents; the output, or empty with skip set.
std::string runPeer(const char* script, const std::vector<std::string>& docs, const char* name,
                    bool& skip)
{
    const std::string dir = TAMRIX_TEST_BINARY_DIR;
    const std::string scriptPath = dir + "/" + name + ".py";
    const std::string inputPath = dir + "/" + name + ".in";
    const std::string outputPath = dir + "/" + name + ".out";
    std::ofstream(scriptPath) << script;
    {
        std::ofstream input(inputPath, std::ios::binary);
        for (std::size_t i = 0; i < docs.size(); ++i)
            input << (i ? std::string(1, '\0') : std::string()) << docs[i];
    }
    std::remove(outputPath.c_str());
    const std::string command =
        "timeout 300 /usr/bin/python3 '" + scriptPath + "' '" + inputPath + "' '" + outputPath + "'";
    const int status = std::system(command.c_str());
    skip = status != 0 && (WEXITSTATUS(status) == 3 || WEXITSTATUS(status) == 127);
    if (status != 0)
        return "";
    std::ifstream output(outputPath, std::ios::binary);
    std::ostringstream text;
    text << output.rdbuf();
    return text.str();
}

// The lines of each document, up to its line "=".
std::vector<std::string> split(const std::string& output)
{
    std::vector<std::string> parts;
    std::string current;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line == "=") {
            parts.push_back(current);
            current.clear();
        } else {
            current += line + "\n";
        }
    }
    return parts;
}

} // namespace

TEST(PythonPeersTest, EventsAgreeWithPythonsHtmlParser)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/python3 is missing";
    Generator generator(4242);
    std::vector<std::string> docs;
    for (int i = 0; i < 300; ++i)
        docs.push_back(generator.wellFormedMail());
    bool skip = false;
    const std::string output = runPeer(EVENTS_SCRIPT, docs, "peer_events", skip);
    if (skip)
        GTEST_SKIP() << "python3 html.parser could not run";
    const std::vector<std::string> expected = split(output);
    ASSERT_EQ(expected.size(), docs.size());
    PeerEvents ours;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        ASSERT_EQ(ours.run(docs[i]), expected[i]) << "document: " << docs[i];
    }
}

TEST(PythonPeersTest, TreesAndWordsAgreeWithHtml5lib)
{
    if (access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "/usr/bin/python3 is missing";
    Generator generator(777);
    std::vector<std::string> docs;
    for (int i = 0; i < 300; ++i)
        docs.push_back(generator.acceptedDocument());
    bool skip = false;
    const std::string output = runPeer(TREE_SCRIPT, docs, "peer_trees", skip);
    if (skip)
        GTEST_SKIP() << "python3-html5lib is not installed";
    const std::vector<std::string> expected = split(output);
    ASSERT_EQ(expected.size(), docs.size());
    DocumentParser parser;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const Tree& tree = parser.parse(docs[i]);
        const Tree::node_type* html = tree.firstChild->firstChild;
        ASSERT_NE(html, nullptr);
        ASSERT_EQ(html->value.type(), HTML) << docs[i];
        std::string ours;
        treeOf(html, ours);
        ASSERT_EQ(ours + "\n", expected[i]) << "document: " << docs[i];
    }
}
