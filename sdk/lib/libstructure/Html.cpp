/*
 * Turns HTML into structure nodes. Text or a device is parsed into an HTML tree, and each
 * top-level HTML node is walked breadth-first with a queue of (structure parent, HTML node) pairs.
 * The document and elements become nodes with their attributes below them. Text and comments go to
 * the plain-text pass, or to the CSS scanner when their parent is a STYLE element. Each element
 * and each kept attribute is charged to the scan budget before it is appended, so a spent budget
 * stops the walk with a throw.
 */
#include "libstructure/Html.h"

#include "libbase/Literal.h"
#include "libbase/StringTools.h"
#include "libhtml/DocumentParser.h"
#include "libstructure/Css.h"
#include "libstructure/DeviceText.h"
#include "libstructure/Plain.h"
#include "libstructure/ScanBudget.h"

#include <set>

namespace tamrix {
namespace structure {
namespace parser {
namespace html {

const NodeType DOCUMENT("HTML_DOCUMENT");
const NodeType ELEMENT("HTML_ELEMENT");
const NodeType ATTRIBUTE("HTML_ATTRIBUTE");

namespace {

// Attributes that count without a value; compared exactly, so "CHECKED"
// is not one of them.
const base::Literal<std::set<std::string>> BOOLEAN_ATTRIBUTES =
    base::Literal<std::set<std::string>>()("checked")("selected")("disabled")("readonly")(
        "multiple")("ismap")("defer")("declare")("noresize")("nowrap")("noshade")("compact");

// The tree itself is the parent of top-level nodes and is compared by address, so top-level text
// is never read as a style sheet.
bool isStyleSheetText(const HtmlTree& htmlTree, HtmlPosition htmlNode)
{
    const HtmlTree::node_base_type* parent = htmlNode.node()->parent;
    return parent && parent != &htmlTree &&
           static_cast<const HtmlTree::node_type*>(parent)->value.type() == ::tamrix::html::STYLE;
}

} // namespace

void scan(StructureTree& tree, StructurePosition parent, const std::string& text)
{
    scan(tree, parent, text.data(), text.size());
}

// The whole text is read first and this copy of the device pointer is dropped before parsing, so
// no reference to it is held while the trees are built.
void scan(StructureTree& tree, StructurePosition parent, base::SharedPtr<io::Device> device)
{
    const std::string text = readDeviceText(*device);
    device = base::SharedPtr<io::Device>();
    scan(tree, parent, text);
}

void scan(StructureTree& tree, StructurePosition parent, const char* data, std::uint64_t size)
{
    ::tamrix::html::DocumentParser builder;
    scan(tree, parent, builder.parse(data, size));
}

// Each top-level HTML node is walked to its end before the next starts, so top-level subtrees are
// appended in document order under the same parent.
void scan(StructureTree& tree, StructurePosition parent, const HtmlTree& htmlTree)
{
    for (HtmlPosition node = HtmlTree::beginChildren(&htmlTree);
         node != HtmlTree::endChildren(&htmlTree); ++node)
        scan(tree, parent, htmlTree, node);
}

// The queue keeps the walk iterative, so a deep HTML tree does not deepen the stack. Children of
// one element are queued and appended in their document order.
void scan(StructureTree& tree, StructurePosition parent, const HtmlTree& htmlTree,
          HtmlPosition htmlNode)
{
    WalkQueue queue;
    queue.emplace_back(parent, htmlNode);
    while (!queue.empty())
        scan(tree, htmlTree, queue);
}

// Text and comment nodes become leaves and queue nothing. Any other node, the document included,
// becomes a structure node, and its HTML children are queued with that node as their parent.
void scan(StructureTree& tree, const HtmlTree& htmlTree, WalkQueue& queue)
{
    const StructurePosition parent = queue.front().first;
    const HtmlPosition htmlNode = queue.front().second;
    queue.pop_front();
    const ::tamrix::html::NodeType type = htmlNode->type();
    if (type == ::tamrix::html::PCDATA || type == ::tamrix::html::COMMENT) {
        scanData(tree, parent, htmlTree, htmlNode);
        return;
    }
    const StructurePosition element = scanElement(tree, parent, htmlTree, htmlNode);
    for (HtmlPosition child = HtmlTree::beginChildren(htmlNode.node());
         child != HtmlTree::endChildren(htmlNode.node()); ++child)
        queue.emplace_back(element, child);
}

StructurePosition scanElement(StructureTree& tree, StructurePosition parent,
                              const HtmlTree& htmlTree, HtmlPosition htmlNode)
{
    ScanBudget::chargeNodes(1);
    const ::tamrix::html::NodeType type = htmlNode->type();
    // The document node carries no text. Other nodes take the name typeToName gives their type, so
    // elements of one type share a key.
    const StructurePosition element =
        type == ::tamrix::html::DOCUMENT
            ? tree.append(parent, Node(DOCUMENT))
            : tree.append(parent, Node(ELEMENT, ::tamrix::html::Node::typeToName(type)));
    scanAttributes(tree, element, htmlTree, htmlNode);
    return element;
}

void scanAttributes(StructureTree& tree, StructurePosition parent, const HtmlTree& htmlTree,
                    HtmlPosition htmlNode)
{
    // Attributes are appended in the order attributes() yields them.
    for (const std::string& name : htmlNode->attributes())
        scanAttribute(tree, parent, htmlTree, htmlNode, name);
}

void scanAttribute(StructureTree& tree, StructurePosition parent, const HtmlTree&,
                   HtmlPosition htmlNode, const std::string& name)
{
    // The const lookup: the modifying one would give a split copy a map of
    // its own.
    const std::string& value = htmlNode->attribute(name);
    // An empty value drops the attribute unless its exact name is boolean. An empty "checked"
    // becomes a node with nothing below it, while an empty "title" leaves no node.
    if (value.empty() && BOOLEAN_ATTRIBUTES.count(name) == 0)
        return;
    ScanBudget::chargeNodes(1);
    const StructurePosition attribute = tree.append(parent, Node(ATTRIBUTE, name));
    // "style" is matched in any case, so "STYLE" values are read as declaration lists. Every other
    // value goes to the plain-text pass.
    if (base::equalNoCase(name, "style"))
        css::scanProperties(tree, attribute, value);
    else
        plain::scan_inline(tree, attribute, value);
}

void scanData(StructureTree& tree, StructurePosition parent, const HtmlTree& htmlTree,
              HtmlPosition htmlNode)
{
    // PCDATA and COMMENT nodes alike are read as a style sheet when their parent is STYLE.
    if (isStyleSheetText(htmlTree, htmlNode))
        css::scan(tree, parent, htmlNode->content());
    else
        plain::scan_inline(tree, parent, htmlNode->content());
}

} // namespace html
} // namespace parser
} // namespace structure
} // namespace tamrix
