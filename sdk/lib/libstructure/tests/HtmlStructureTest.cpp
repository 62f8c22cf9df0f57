// The HTML structure parser: document, element and attribute nodes, the
// boolean attributes, styles to the CSS parser, texts and comments under
// their element, and the tree builder's limits.
#include "TreeText.h"

#include "libhtml/LimitExceeded.h"
#include "libstructure/Html.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using structure::Node;
using structure::test::dump;

namespace {

typedef base::Tree<Node> HtmlStructure;

std::string htmlStructureOf(const std::string& text)
{
    HtmlStructure tree;
    structure::parser::html::scan(tree, tree.end(), text);
    return dump(tree);
}

} // namespace

TEST(HtmlStructureTest, ElementsAttributesAndTexts)
{
    struct Case {
        const char* html;
        const char* expected;
    };
    const Case cases[] = {
        {"", "html.document"},
        {"<p>Hi <b>there</b></p>",
         "html.document(html.element\"P\"(alpha html.element\"B\"(alpha)))"},
        // A boolean attribute counts without a value, an empty other one
        // does not; the names come sorted.
        {"<img src=a.gif ismap alt=''>",
         "html.document(html.element\"IMG\"(html.attribute\"ismap\" "
         "html.attribute\"src\"(alpha punct\".\" alpha)))"},
        {"<input CHECKED>", "html.document(html.element\"INPUT\")"},
        {"<input checked>", "html.document(html.element\"INPUT\"(html.attribute\"checked\"))"},
        // Style attributes of any case and style sheets go to the CSS
        // parser, the same text elsewhere to the plain pass.
        {"<span style='color:red'>x</span>",
         "html.document(html.element\"SPAN\"(html.attribute\"style\"(css.property\"color\"(alpha)) "
         "alpha))"},
        {"<span STYLE='color:red'>x</span>",
         "html.document(html.element\"SPAN\"(html.attribute\"STYLE\"(css.property\"color\"(alpha)) "
         "alpha))"},
        {"<style>p {color: red}</style>",
         "html.document(html.element\"STYLE\"(css.stylesheet(css.element\"p\"(css.property\"color\""
         "(alpha)))))"},
        {"<p>p {color: red}</p>",
         "html.document(html.element\"P\"(alpha punct\"{\" alpha punct\":\" alpha punct\"}\"))"},
        {"<p title='p {color: red}'></p>",
         "html.document(html.element\"P\"(html.attribute\"title\"(alpha punct\"{\" alpha "
         "punct\":\" alpha punct\"}\")))"},
        // A comment's text goes under its element, in document order.
        {"<body>1<!-- x -->2</body>", "html.document(html.element\"BODY\"(digit alpha digit))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(htmlStructureOf(c.html), c.expected) << c.html;
}

TEST(HtmlStructureTest, TreeBuilderLimitsLeaveNothing)
{
    std::string deep;
    for (int level = 0; level < 10001; ++level)
        deep += "<div>";
    std::string wide;
    for (int count = 0; count < 100001; ++count)
        wide += "<br>";
    for (const std::string* html : {&deep, &wide}) {
        HtmlStructure tree;
        tree.append(tree.end(), Node("mark"));
        EXPECT_THROW(structure::parser::html::scan(tree, tree.begin(), *html), html::LimitExceeded);
        EXPECT_EQ(dump(tree), "\"mark\"");
    }
}
