// The CSS structure parser: selectors in byte order and cut, one property
// per name with the later value, and what bad sheets leave. (The plain
// pass empties words, so values are told apart by their token class.)
#include "TreeText.h"

#include "libstructure/Css.h"

#include <gtest/gtest.h>

#include <string>

using namespace tamrix;
using structure::Node;
using structure::test::dump;

namespace {

typedef base::Tree<Node> CssTree;

std::string sheetOf(const std::string& text)
{
    CssTree tree;
    structure::parser::css::scan(tree, tree.end(), text);
    return dump(tree);
}

std::string propertiesOf(const std::string& text)
{
    CssTree tree;
    structure::parser::css::scanProperties(tree, tree.end(), text);
    return dump(tree);
}

} // namespace

TEST(CssStructureTest, StyleSheets)
{
    struct Case {
        std::string sheet;
        const char* expected;
    };
    const Case cases[] = {
        {"p { color: red } h1, h2 { font-size: 12px }",
         "css.stylesheet(css.element\"h1\"(css.property\"font-size\"(alnum)) "
         "css.element\"h2\"(css.property\"font-size\"(alnum)) "
         "css.element\"p\"(css.property\"color\"(alpha)))"},
        {"", "css.stylesheet"},
        // Cut before ":", then before "[": two nodes of the same text.
        {"a:hover { color: red } a:link { color: 1 }",
         "css.stylesheet(css.element\"a\"(css.property\"color\"(alpha)) "
         "css.element\"a\"(css.property\"color\"(digit)))"},
        {"input[type=text] { x: y }",
         "css.stylesheet(css.element\"input\"(css.property\"x\"(alpha)))"},
        {"a[x=b:c] { x: y }", "css.stylesheet(css.element\"a\"(css.property\"x\"(alpha)))"},
        // Bad sheets keep what was read before the grammar stopped.
        {"p { color red }", "css.stylesheet(css.element\"p\")"},
        {"p { color: red; font-size }",
         "css.stylesheet(css.element\"p\"(css.property\"color\"(alpha)))"},
        {"}", "css.stylesheet"},
        {"p { x: y", "css.stylesheet"},
        {"p { x: y } q", "css.stylesheet(css.element\"p\"(css.property\"x\"(alpha)))"},
        // The closing-brace repetition goes back over all the blanks.
        {"p{x:y}}" + std::string(400, ' ') + "/x",
         "css.stylesheet(css.element\"p\"(css.property\"x\"(alpha)))"},
        // Two rules of one selector: the later declaration wins.
        {"p { x: y } p { x: 1 }", "css.stylesheet(css.element\"p\"(css.property\"x\"(digit)))"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sheetOf(c.sheet), c.expected) << c.sheet;
}

TEST(CssStructureTest, DeclarationListsGiveOnePropertyPerNameWithTheLaterValue)
{
    EXPECT_EQ(propertiesOf("COLOR: Red; color: 1"), "css.property\"color\"(digit)");
    EXPECT_EQ(propertiesOf("b: 1; a: x"), "css.property\"a\"(alpha) css.property\"b\"(digit)");
    EXPECT_EQ(propertiesOf("a: x; b"), "css.property\"a\"(alpha)");
    EXPECT_EQ(propertiesOf(""), "");
}
