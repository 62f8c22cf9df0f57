// Computed styles: small documents and the words of the texts whose
// parent's style is visible (hidden-text elements left out), as the HTML
// converter's first pass decides.
#include "libconverter/HtmlStyle.h"
#include "libhtml/DocumentParser.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using namespace tamrix::converter;

namespace {

// Parses the document, reads its STYLE sheets into a map and applies them to the tree, then walks
// every node in document order. Each non-empty text whose parent is not SCRIPT, STYLE or TITLE and
// whose parent's style is visible is trimmed of blanks and appended, one blank apart.
std::string visibleWords(const std::string& document)
{
    html::DocumentParser parser;
    html::Tree& tree = parser.parse(document);
    css::StyleMap sheet;
    parseStylesheet(tree, sheet);
    applyStyle(tree, sheet);
    std::string words;
    for (html::Tree::iterator it = tree.begin(); it != tree.end(); ++it) {
        if (it->type() != html::PCDATA || it->content().empty())
            continue;
        // The visibility checked is the parent element's, since a text node holds no style of its
        // own.
        const html::Tree::node_type* parent = static_cast<const html::Tree::node_type*>(it.node()->parent);
        const html::NodeType type = parent->value.type();
        if (type == html::SCRIPT || type == html::STYLE || type == html::TITLE)
            continue;
        if (parent->value.customAttributes().get(STYLEINFO).isVisible()) {
            const std::size_t first = it->content().find_first_not_of(' ');
            const std::size_t last = it->content().find_last_not_of(' ');
            // A text of blanks alone has no first non-blank byte and adds nothing. Only ' ' is
            // trimmed, not tabs or newlines.
            if (first != std::string::npos)
                words += (words.empty() ? "" : " ") + it->content().substr(first, last - first + 1);
        }
    }
    return words;
}

std::string headStyle(const std::string& sheet, const std::string& body)
{
    return "<html><head><style>" + sheet + "</style></head><body>" + body + "</body></html>";
}

// A sheet of exactly `size` bytes that makes P white.
std::string paddedSheet(std::size_t size)
{
    std::string sheet = "p { color: white }";
    sheet += "/*" + std::string(size - sheet.size() - 4, 'x') + "*/";
    return sheet;
}

} // namespace

TEST(HtmlStyleTest, VisibleTextOfDocuments)
{
    struct Case {
        const char* name;
        std::string document;
        std::string words;
    };
    // The two STYLE cases set the sheet limit: a 16384-byte sheet hides P, while one byte more is
    // ignored whole and "x" shows. The class case shows that "a b" is one key, so ".a" hides only
    // class=a.
    const Case cases[] = {
        {"white on white", "<body bgcolor=white><font color=white>hidden</font> shown</body>", "shown"},
        {"SMALL in SMALL", "<small><small>tiny</small> small</small>", "small"},
        {"SUB in SUP is not nested", "<sup><sub>subsup</sub></sup><sub><sub>subsub</sub></sub>", "subsup"},
        {"BIG in BIG", "<font color=#cccccc><big><big>big</big></big></font>", "big"},
        {"style beats FONT", "<font color=black style='color: white'>styled</font><font color=white "
                             "style='color: black'>shown</font>",
         "shown"},
        {"broken style ignored whole", "<p style='color: white; {{'>shown</p>", "shown"},
        {"sheet by tag, id and class",
         headStyle("p { color: white } #keep { color: black } .k { color: black }",
                   "<p>para</p><p style='color: black'>own</p><p id=Keep>byid</p><p class=K>byclass</p>"
                   "<div>div</div>"),
         "own byid byclass div"},
        {"star only without a tag entry",
         headStyle("* { color: white } div { color: black } .c { color: black }",
                   "<div>d</div><span>s</span><p class=c>c</p>"),
         "d c"},
        {"id and class before the tag", headStyle("#i { color: white } p { color: black }", "<p id=i>x</p><p>y</p>"),
         "y"},
        {"two classes are one key", headStyle(".a { color: white }", "<p class='a b'>two</p><p class=a>one</p>"),
         "two"},
        {"STYLE in BODY", "<html><head></head><body><style>p { color: white }</style><p>x</p></body></html>", "x"},
        {"STYLE of 16384 bytes", headStyle(paddedSheet(16384), "<p>x</p>"), ""},
        {"STYLE of 16385 bytes", headStyle(paddedSheet(16385), "<p>x</p>"), "x"},
        {"other properties", "<p style='display: none; visibility: hidden; font-weight: bold'>x</p>", "x"},
        {"parent in GROUP_NOSTYLE", "<body text=white><iframe src=x.html>fallback</iframe>body</body>", "fallback"},
        {"float right inherited",
         "<div style='float: right'>a<span>b</span><span style='float: left'>c</span></div>", "c"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.words, visibleWords(c.document)) << c.document;
    }
}

TEST(HtmlStyleTest, EveryNodeHoldsAStyleAndNoStyleGroupStaysEmpty)
{
    html::DocumentParser parser;
    // BODY sets a red text colour and a font size; the empty map passed next leaves only attribute
    // and inline styles to apply.
    html::Tree& tree = parser.parse(
        "<html><head><title>t</title></head><body text=red style='font-size: 5'><p>x</p></body></html>");
    applyStyle(tree, css::StyleMap());
    for (html::Tree::iterator it = tree.begin(); it != tree.end(); ++it) {
        SCOPED_TRACE(html::Node::typeToName(it->type()));
        ASSERT_TRUE(it->customAttributes().has(STYLEINFO));
        const css::Style& style = it->customAttributes().get(STYLEINFO);
        // Nodes of GROUP_NOSTYLE (HTML, HEAD, TITLE, the texts) neither set
        // nor inherit; P inherits BODY's colour.
        EXPECT_EQ(it->type() == html::BODY || it->type() == html::P, style.hasForegroundColor());
        // Nodes of GROUP_NOSTYLE must hold no colour, font size or float at all, not merely the
        // default.
        if (GROUP_NOSTYLE.isSet(it->type())) {
            EXPECT_FALSE(style.hasForegroundColor() || style.hasBackgroundColor() || style.hasFontSize() ||
                         style.hasFloatDirection());
        }
    }
}
