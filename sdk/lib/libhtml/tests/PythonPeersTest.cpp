// The tokeniser's events against Python's html.parser and the builder's
// trees against html5lib, on generated documents that both read alike:
// well-formed mails for html.parser; for html5lib, documents that write
// html, head, body and tbody and nest only as the rules accept.
#include "DocumentGenerator.h"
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

// Writes one html.parser event per line for each NUL-separated document, then a line "=". Adjacent
// data and references join into one T event, references stay as raw source because
// convert_charrefs is off, and self-closing tags are reported as starts. Backslashes and newlines
// are escaped as escaped() does.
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

// Exits with 3 when html5lib is missing, which runPeer reads as a skip. Each tree becomes one line
// of open and close tags with its texts split into words, so whitespace differences do not count.
// Comments are left out because their tag is not a string, but the text after them still counts.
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

// The same escaping the events script applies, so a newline inside an event cannot break the
// one-line-per-event format. Backslashes are doubled, so a literal backslash-n in the input stays
// distinct from an escaped newline.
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
    // Clears both buffers, so one instance can run every document.
    std::string run(const std::string& doc)
    {
        m_out.clear();
        m_text.clear();
        parse(doc);
        flush();
        return m_out;
    }

protected:
    // Flushes pending text first, so the event order matches the script, which also flushes before
    // each non-text event.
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
    // Written as the script's P line, with the name alone.
    void onXmlDeclaration(const std::string& name, const Attributes&) override { add("P " + name); }
    void onDeclaration(const std::string& name, const std::string& text) override
    {
        add("D " + name + " " + text);
    }
    void onComment(const std::string& text) override { add("C " + text); }
    // Text and CDATA merge into one pending T line, as the script merges data and references.
    void onText(const std::string& text) override { m_text += text; }
    void onCdata(const std::string& text) override { m_text += text; }
    // Tag and attribute names are lowered, as html.parser lowers them; values stay as written, and
    // a value-less attribute prints as "name=" on both sides.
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

// Appends each whitespace-separated word of text to out, with one space before each word except
// the very first.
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

// Writes node and its descendants in the tree script's format and drops comments. For example,
// "<p>a  b</p>" gives "<p> a b </p>", which is what the script's join of ['<p>', 'a', 'b', '</p>']
// yields.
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

// Runs a script over the documents; the output, or empty with skip set.
std::string runPeer(const char* script, const std::vector<std::string>& docs, const char* name,
                    bool& skip)
{
    // The files live in the test binary directory under the given name, so the two tests never
    // share files.
    const std::string dir = TAMRIX_TEST_BINARY_DIR;
    const std::string scriptPath = dir + "/" + name + ".py";
    const std::string inputPath = dir + "/" + name + ".in";
    const std::string outputPath = dir + "/" + name + ".out";
    std::ofstream(scriptPath) << script;
    {
        // Documents are joined with NUL bytes, which the scripts split on; binary mode keeps every
        // byte as written.
        std::ofstream input(inputPath, std::ios::binary);
        for (std::size_t i = 0; i < docs.size(); ++i)
            input << (i ? std::string(1, '\0') : std::string()) << docs[i];
    }
    // The old output is removed, so only this run's output can be read.
    std::remove(outputPath.c_str());
    // timeout bounds the run, and the paths are quoted for the shell.
    const std::string command =
        "timeout 300 /usr/bin/python3 '" + scriptPath + "' '" + inputPath + "' '" + outputPath + "'";
    const int status = std::system(command.c_str());
    // Exit 3 is the script's missing-module exit and 127 the shell's command-not-found; both
    // become a skip. Any other failure returns empty with skip false, so the size assertion that
    // follows fails.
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
    // Lines after the last "=" are dropped, and each part keeps its newlines. That is why the tree
    // test adds "\n" to its own single line.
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
    // The fixed seed keeps the 300 documents the same from run to run.
    DocumentGenerator generator(4242);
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
    DocumentGenerator generator(777);
    std::vector<std::string> docs;
    for (int i = 0; i < 300; ++i)
        docs.push_back(generator.acceptedDocument());
    bool skip = false;
    const std::string output = runPeer(TREE_SCRIPT, docs, "peer_trees", skip);
    if (skip)
        GTEST_SKIP() << "python3-html5lib is not installed";
    const std::vector<std::string> expected = split(output);
    ASSERT_EQ(expected.size(), docs.size());
    // One DocumentParser parses every document, and each returned tree is read before the next
    // parse.
    DocumentParser parser;
    for (std::size_t i = 0; i < docs.size(); ++i) {
        const Tree& tree = parser.parse(docs[i]);
        // The comparison starts at the first child of the document node, which the generated
        // documents make the html element.
        const Tree::node_type* html = tree.firstChild->firstChild;
        ASSERT_NE(html, nullptr);
        ASSERT_EQ(html->value.type(), HTML) << docs[i];
        std::string ours;
        treeOf(html, ours);
        ASSERT_EQ(ours + "\n", expected[i]) << "document: " << docs[i];
    }
}
