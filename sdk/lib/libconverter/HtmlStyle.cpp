/*
 * Computes each element's style from its attributes, the page's style sheet and its parent, and
 * stores it on the node as STYLEINFO. parseStylesheet fills the sheet from the HEAD's STYLE texts,
 * and that sheet is then handed to applyStyle. applyStyle walks the whole tree once; per element
 * it applies presentational attributes, overlays the "style" attribute, merges the sheet's id,
 * class and tag entries, and last the parent's stored style. Results that depend only on an
 * attribute value are cached in one SharedAttributeResults per walk, keyed by the value's address.
 */
#include "libconverter/HtmlStyle.h"

#include "libbase/Ascii.h"
#include "libcss/Shims.h"
#include "libio/IoException.h"

#include <set>
#include <string>
#include <unordered_map>
#include <utility>

namespace tamrix {
namespace converter {

namespace {

html::NodeTypes noStyleTypes()
{
    html::NodeTypes types;
    // These types keep the empty default style: neither their own attributes nor their parent's
    // style is applied.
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
    // The tree object itself is the parent of top-level nodes, so comparing with it detects the
    // root level.
    return node->parent == &tree ? nullptr : static_cast<const StyleNode*>(node->parent);
}

// Split copies of an element share its attribute values (the same strings
// of one map), so each distinct value is read once per document and its
// result reused per copy: a megabyte "style", "class", "id" or colour on
// 40,000 copies would otherwise be read 40,000 times. Keyed by the value's
// address, which stays valid while the tree is unchanged.
struct SharedAttributeResults {
    // What a "style" value sets; nothing when it does not parse.
    std::unordered_map<const std::string*, css::Style> inlineStyles;
    // The sheet's entry for an "id" or "class" value, else null.
    std::unordered_map<const std::string*, const css::Style*> sheetEntries;
    // Whether a colour value parses, and its colour.
    std::unordered_map<const std::string*, std::pair<bool, css::RgbColor>> colors;
};

// False when the attribute is absent or its value does not parse.
bool sharedAttributeColor(const html::Node& node, const char* attribute, SharedAttributeResults& shared,
                          css::RgbColor& color)
{
    const std::string& value = node.attribute(attribute);
    // An absent attribute reads as empty, so both cases set no colour.
    if (value.empty())
        return false;
    // Failed parses are cached too, so an invalid colour shared by many copies is parsed only
    // once.
    auto found = shared.colors.find(&value);
    if (found == shared.colors.end()) {
        css::RgbColor parsed;
        const bool valid = css::parseRgbColor(value, parsed);
        found = shared.colors.emplace(&value, std::make_pair(valid, parsed)).first;
    }
    color = found->second.second;
    return found->second.first;
}

void setIfForegroundColor(const html::Node& node, const char* attribute, SharedAttributeResults& shared,
                          css::Style& style)
{
    css::RgbColor color;
    if (sharedAttributeColor(node, attribute, shared, color))
        style.setForegroundColor(color);
}

void setIfBackgroundColor(const html::Node& node, const char* attribute, SharedAttributeResults& shared,
                          css::Style& style)
{
    css::RgbColor color;
    if (sharedAttributeColor(node, attribute, shared, color))
        style.setBackgroundColor(color);
}

void applyPresentation(const html::Node& node, bool nested, SharedAttributeResults& shared, css::Style& style)
{
    switch (node.type()) {
    case html::BIG:
    case html::STRONG:
        // Nesting: BIG inside BIG gets 5 instead of 4, SMALL inside SMALL gets 1 instead of 2.
        style.setFontSize(nested ? 5 : 4);
        break;
    case html::SMALL:
    case html::SUB:
    case html::SUP:
        style.setFontSize(nested ? 1 : 2);
        break;
    case html::BODY:
        setIfForegroundColor(node, "text", shared, style);
        setIfBackgroundColor(node, "bgcolor", shared, style);
        break;
    case html::FONT: {
        setIfForegroundColor(node, "color", shared, style);
        const std::string& value = node.attribute("size");
        short size = 0;
        // A size that does not parse leaves the font size unset.
        if (!value.empty() && css::parseNumericFontSize(value, size))
            style.setFontSize(size);
        break;
    }
    case html::TABLE:
    case html::TD:
    case html::TH:
    case html::TR:
        setIfBackgroundColor(node, "bgcolor", shared, style);
        break;
    default:
        break;
    }
}

// A "style" attribute that does not parse is ignored whole, also what it
// read before the failure.
css::Style readStyleAttribute(const std::string& text)
{
    // Only these properties are read; the rest of the declaration text is not kept.
    static const std::set<std::string> USED = {"color", "background", "background-color",
                                               "font",  "font-size",  "float"};
    css::PropertyMap properties;
    try {
        css::readProperties(text, properties, USED);
    } catch (const io::IoException&) {
        return css::Style();
    }
    css::Style style;
    css::mergeProperties(properties, style);
    return style;
}

void applyStyleAttribute(const html::Node& node, SharedAttributeResults& shared, css::Style& style)
{
    const std::string& text = node.attribute("style");
    if (text.empty())
        return;
    auto found = shared.inlineStyles.find(&text);
    if (found == shared.inlineStyles.end())
        found = shared.inlineStyles.emplace(&text, readStyleAttribute(text)).first;
    // What the declarations set replaces the presentational values.
    style.overlay(found->second);
}

void mergeSheetEntry(const css::StyleMap& sheet, const std::string& selector, css::Style& style)
{
    const css::StyleMap::const_iterator found = sheet.find(selector);
    if (found != sheet.end())
        style.merge(found->second);
}

void mergeSharedSheetEntry(const css::StyleMap& sheet, const std::string& prefix, const std::string& value,
                           SharedAttributeResults& shared, css::Style& style)
{
    auto found = shared.sheetEntries.find(&value);
    if (found == shared.sheetEntries.end()) {
        // The whole value is one selector, lower-cased: class="A b" looks up ".a b", not ".a" and
        // ".b"; id "Main" looks up "#main".
        const css::StyleMap::const_iterator entry = sheet.find(prefix + base::ascii::lowercase(value));
        // A miss is cached as null, so later copies skip the lookup too.
        found = shared.sheetEntries.emplace(&value, entry == sheet.end() ? nullptr : &entry->second).first;
    }
    if (found->second)
        style.merge(*found->second);
}

void applyStylesheet(const html::Node& node, const css::StyleMap& sheet, SharedAttributeResults& shared,
                     css::Style& style)
{
    // Without a sheet nothing is looked up, not even the "*" entry.
    if (sheet.empty())
        return;
    const std::string& id = node.attribute("id");
    if (!id.empty())
        mergeSharedSheetEntry(sheet, "#", id, shared, style);
    const std::string& classes = node.attribute("class");
    if (!classes.empty())
        mergeSharedSheetEntry(sheet, ".", classes, shared, style);
    // The "*" entry applies only to elements whose tag has no entry of its own.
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
    // The sheet is read only when this lands on a HEAD element; STYLE elements elsewhere are
    // ignored.
    html::Tree::const_sibling_iterator node = html::Tree::beginChildren(&tree);
    node = html::maybeFindChild(tree, node, html::HTML);
    node = html::maybeFindChild(tree, node, html::HEAD);
    if (node->type() != html::HEAD)
        return;
    for (const StyleNode* child = node.node()->firstChild; child; child = child->next) {
        // Only STYLE elements whose first child is non-empty text of at most MAX_STYLESHEET_SIZE
        // bytes count.
        if (child->value.type() != html::STYLE || !child->firstChild)
            continue;
        const html::Node& text = child->firstChild->value;
        if (text.type() != html::PCDATA || text.content().empty() || text.content().size() > MAX_STYLESHEET_SIZE)
            continue;
        // All qualifying STYLE texts are read into the one sheet.
        css::parseStylesheet(text.content(), sheet);
    }
}

void applyStyle(html::Tree& tree, const css::StyleMap& sheet)
{
    // Lives for one walk only, since its keys are addresses of this tree's attribute strings.
    SharedAttributeResults shared;
    for (html::Tree::iterator it = tree.begin(); it != tree.end(); ++it) {
        html::Node& node = *it;
        // Set before the type check, so every node, styled or not, has a STYLEINFO its children
        // can read.
        css::Style& style = node.customAttributes().set(STYLEINFO);
        if (GROUP_NOSTYLE.isSet(node.type()))
            continue;
        const StyleNode* parent = styleParentOf(tree, it.node());
        // Only a parent of the same type counts as nesting for the font sizes.
        const bool nested = parent && parent->value.type() == node.type();
        applyPresentation(node, nested, shared, style);
        // The attribute overlays what applyPresentation set, so style="color:red" wins over a FONT
        // color.
        applyStyleAttribute(node, shared, style);
        applyStylesheet(node, sheet, shared, style);
        // The parent's STYLEINFO is already final because the iterator reaches a parent before its
        // children; merging it last gives inherited values the lowest rank.
        if (parent)
            style.merge(parent->value.customAttributes().get(STYLEINFO));
    }
}

} // namespace converter
} // namespace tamrix
