// The HTML structure parser: an HTML body as nodes below a position of a
// mail's structure tree. The body is built into an HTML tree by the HTML
// library's tree builder with its default limits; then one DOCUMENT node
// for the document, one ELEMENT node per element (its upper-case table
// name) and one ATTRIBUTE node per attribute with a value or of the few
// boolean ones (its name as the HTML node holds it) are added, each
// element's attribute nodes first and then its content in document order.
// Text and comments get no node of their own: their content goes to the
// plain-text pass below the enclosing element's node, or to the CSS
// structure parser when the element is STYLE; "style" attributes (any case)
// go to the CSS parser too, other values to the plain-text pass.
//
// The walk keeps a queue instead of recursing, so its stack does not grow
// with the nesting (the tree builder allows 10,000 levels). Split copies of
// an element share its attributes in the HTML tree but each is scanned
// again, so every node made is charged to the thread's scan budget.
// Failures: html::LimitExceeded of the tree builder before any node is
// added here, LimitExceeded of the budget, io::IoException of the device;
// bad HTML itself never fails.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Tree.h"
#include "libhtml/Node.h"
#include "libio/Device.h"
#include "libstructure/tree/Node.h"
#include "libstructure/tree/NodeType.h"

#include <cstdint>
#include <deque>
#include <string>
#include <utility>

namespace tamrix {
namespace structure {
namespace parser {
namespace html {

extern const NodeType DOCUMENT;
extern const NodeType ELEMENT;
extern const NodeType ATTRIBUTE;

typedef base::Tree<Node> StructureTree;
typedef StructureTree::iterator StructurePosition;
typedef ::tamrix::html::Tree HtmlTree;
typedef HtmlTree::const_sibling_iterator HtmlPosition;
// The walk's pending work: a node of the HTML tree and the structure node
// its own nodes go below.
typedef std::deque<std::pair<StructurePosition, HtmlPosition>> WalkQueue;

void scan(StructureTree& tree, StructurePosition parent, const std::string& text);
void scan(StructureTree& tree, StructurePosition parent, base::SharedPtr<io::Device> device);
void scan(StructureTree& tree, StructurePosition parent, const char* data, std::uint64_t size);
void scan(StructureTree& tree, StructurePosition parent, const HtmlTree& htmlTree);
void scan(StructureTree& tree, StructurePosition parent, const HtmlTree& htmlTree,
          HtmlPosition htmlNode);
// One step of the walk: the pair at the front of the queue.
void scan(StructureTree& tree, const HtmlTree& htmlTree, WalkQueue& queue);
// The node of an element or of the document, with its attribute nodes;
// returns its position.
StructurePosition scanElement(StructureTree& tree, StructurePosition parent,
                              const HtmlTree& htmlTree, HtmlPosition htmlNode);
void scanAttributes(StructureTree& tree, StructurePosition parent, const HtmlTree& htmlTree,
                    HtmlPosition htmlNode);
void scanAttribute(StructureTree& tree, StructurePosition parent, const HtmlTree& htmlTree,
                   HtmlPosition htmlNode, const std::string& name);
// The content of a text or comment node.
void scanData(StructureTree& tree, StructurePosition parent, const HtmlTree& htmlTree,
              HtmlPosition htmlNode);

} // namespace html
} // namespace parser
} // namespace structure
} // namespace tamrix
