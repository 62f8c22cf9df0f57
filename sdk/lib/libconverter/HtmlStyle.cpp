#include "libconverter/HtmlStyle.h"

#include "libbase/Ascii.h"
#include "libcss/Shims.h"
#include "libio/IoException.h"

#include <set>
#include <string>

namespace tamrix {
namespace converter {

namespace {

html::NodeTypes noStyleTypes()
{
    html::NodeTypes types;
    for (html::NodeType type : {html::BASE, html::BASEFONT, html::FRAME, html::HEAD, html::HTML, html::IFRAME,
                                html::META, html::PARAM, html::SCRIPT, html::STYLE, html::TITLE, html::PCDATA,
                                html::COMMENT})
        types.set(type);
    return types;
}

typedef html::Tree::node_type StyleNode;

// The node's parent, or null for a top-level node.
const StyleNode* styleParentOf(const html::Tree& tree, const StyleNode* node)
{
    return node->parent == &tree ? nullptr : static_cast<const StyleNode*>(node->parent);
}

void setIfForegroundColor(const html::Node& node, const char* attribute, css::Style& style)
{
    const std::string& value = node.attribute(attribute);
    css::RgbColor color;
    if (!value.empty() && css::parseRgbColor(value, color))
        style.setForegroundColor(color);
}

void setIfBackgroundColor(const html::Node& node, const char* attribute, css::Style& style)
{
    const std::string& value = node.attribute(attribute);
    css::RgbColor color;
    if (!value.empty() && css::parseRgbColor(value, color))
        style.setBackgroundColor(color);
}

void applyPresentation(const html::Node& node, bool nested, css::Style& style)
{
    switch (node.type()) {
    case html::BIG:
    case html::STRONG:
        style.setFontSize(nested ? 5 : 4);
        break;
    case html::SMALL:
    case html::SUB:
    case html::SUP:
        style.setFontSize(nested ? 1 : 2);
        break;
    case html::BODY:
        setIfForegroundColor(node, "text", style);
        setIfBackgroundColor(node, "bgcolor", style);
        break;
    case html::FONT: {
        setIfForegroundColor(node, "color", style);
        const std::string& value = node.attribute("size");
        short size = 0;
        if (!value.empty() && css::parseNumericFontSize(value, size))
            style.setFontSize(size);
        break;
    }
    case html::TABLE:
    case html::TD:
    case html::TH:
    case html::TR:
        setIfBackgroundColor(node, "bgcolor", style);
        break;
    default:
        break;
    }
}

// A "style" attribute that does not parse is ignored whole, also what it
// read before the failure.
void applyStyleAttribute(const html::Node& node, css::Style& style)
{
    const std::string& text = node.attribute("style");
    if (text.empty())
        return;
    static const std::set<std::string> USED = {"color", "background", "background-color",
                                               "font",  "font-size",  "float"};
    css::PropertyMap properties;
    try {
        css::readProperties(text, properties, USED);
    } catch (const io::IoException&) {
        return;
    }
    css::mergeProperties(properties, style);
}

void mergeSheetEntry(const css::StyleMap& sheet, const std::string& selector, css::Style& style)
{
    const css::StyleMap::const_iterator found = sheet.find(selector);
    if (found != sheet.end())
        style.merge(found->second);
}

void applyStylesheet(const html::Node& node, const css::StyleMap& sheet, css::Style& style)
{
    if (sheet.empty())
        return;
    const std::string& id = node.attribute("id");
    if (!id.empty())
        mergeSheetEntry(sheet, "#" + base::ascii::lowercase(id), style);
    const std::string& classes = node.attribute("class");
    if (!classes.empty())
        mergeSheetEntry(sheet, "." + base::ascii::lowercase(classes), style);
    const css::StyleMap::const_iterator tag = sheet.find(base::ascii::lowercase(html::Node::typeToName(node.type())));
    if (tag != sheet.end())
        style.merge(tag->second);
    else
        mergeSheetEntry(sheet, "*", style);
}

} // namespace

const html::Node::CustomAttribute<css::Style> STYLEINFO(css::Style(), html::Node::CustomAttributeInfo{"STYLEINFO"});
const html::NodeTypes GROUP_NOSTYLE = noStyleTypes();

void parseStylesheet(const html::Tree& tree, css::StyleMap& sheet)
{
    if (tree.empty())
        return;
    html::Tree::const_sibling_iterator node = html::Tree::beginChildren(&tree);
    node = html::maybeFindChild(tree, node, html::HTML);
    node = html::maybeFindChild(tree, node, html::HEAD);
    if (node->type() != html::HEAD)
        return;
    for (const StyleNode* child = node.node()->firstChild; child; child = child->next) {
        if (child->value.type() != html::STYLE || !child->firstChild)
            continue;
        const html::Node& text = child->firstChild->value;
        if (text.type() != html::PCDATA || text.content().empty() || text.content().size() > MAX_STYLESHEET_SIZE)
            continue;
        css::parseStylesheet(text.content(), sheet);
    }
}

void applyStyle(html::Tree& tree, const css::StyleMap& sheet)
{
    for (html::Tree::iterator it = tree.begin(); it != tree.end(); ++it) {
        html::Node& node = *it;
        css::Style& style = node.customAttributes().set(STYLEINFO);
        if (GROUP_NOSTYLE.isSet(node.type()))
            continue;
        const StyleNode* parent = styleParentOf(tree, it.node());
        const bool nested = parent && parent->value.type() == node.type();
        applyPresentation(node, nested, style);
        applyStyleAttribute(node, style);
        applyStylesheet(node, sheet, style);
        if (parent)
            style.merge(parent->value.customAttributes().get(STYLEINFO));
    }
}

} // namespace converter
} // namespace tamrix
