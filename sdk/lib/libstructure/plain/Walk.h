// Small reads over the forward runs of sibling nodes that the hand-written
// parts of the plain-text grammars walk node by node: a node's one-byte
// text, its token type, and the range between two siblings. Nothing fails.
#pragma once

#include "libstructure/plain/Atoms.h"
#include "libstructure/tree/Range.h"

#include <string>

namespace tamrix {
namespace structure {
namespace plain {
namespace impl {

typedef tree::Range::node_type WalkNode;

inline bool isCharNode(const WalkNode* node, char c)
{
    const std::string& text = node->value.text();
    return text.size() == 1 && text[0] == c;
}

inline bool isTypeNode(const WalkNode* node, const NodeType* type)
{
    return &node->value.type() == type;
}

// An ALPHA or DIGIT token.
inline bool isAlnumNode(const WalkNode* node)
{
    return isTypeNode(node, alpha) || isTypeNode(node, digit);
}

// The siblings from first up to, not including, stop (null: to the end of
// the parent's children), read forward. first may equal stop.
inline tree::Range forwardRange(tree::NodeTree& nodes, tree::Range::node_base_type* parent,
                                WalkNode* first, WalkNode* stop)
{
    return tree::Range(nodes, tree::Range::iterator(parent, first),
                       tree::Range::iterator(parent, stop), false);
}

// The node where a forward range ends (null at the end of the children).
inline WalkNode* stopOf(const tree::Range& range)
{
    return range.end().node();
}

} // namespace impl
} // namespace plain
} // namespace structure
} // namespace tamrix
