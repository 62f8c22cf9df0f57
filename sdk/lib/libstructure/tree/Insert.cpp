/*
 * Inserts a copy of m_node before the range's begin, then moves each node of the range, with its
 * subtree, to the end of the new node's children.
 */
#include "libstructure/tree/Insert.h"

namespace tamrix {
namespace structure {
namespace tree {

Result Insert::operator()(const Range& range) const
{
    NodeTree& nodes = tree(range);
    Range::node_base_type* parent = range.parent();
    Range::node_type* const stop = range.end().node();
    // The begin node is taken before the insertion, which places the new node in front of it.
    Range::node_type* moved = range.begin().node();
    Range::node_type* created = nodes.insert(range.begin(), m_node).node();
    while (moved != stop) {
        Range::node_type* next = moved->next;
        NodeTree::unlink(moved);
        // Appended after the last child, so the moved nodes keep their order.
        nodes.inject(moved, created, created->lastChild, nullptr);
        moved = next;
    }
    return Range(nodes, Range::iterator(parent, created), Range::iterator(parent, created->next),
                 range.isReversed());
}

} // namespace tree
} // namespace structure
} // namespace tamrix
