/*
 * Dissolves the nodes of a range one after another: each node's children move, in order, in front
 * of it under the shared parent, and then the node is erased.
 */
#include "libstructure/tree/Erase.h"

namespace tamrix {
namespace structure {
namespace tree {

Result Erase::operator()(const Range& range) const
{
    NodeTree& nodes = tree(range);
    Range::node_base_type* parent = range.parent();
    Range::node_type* const stop = range.end().node();
    Range::node_type* firstLifted = nullptr;
    Range::node_type* node = range.begin().node();
    while (node != stop) {
        Range::node_type* next = node->next;
        // The first child lifted begins the answer; children lifted later follow it, since each
        // node's children take that node's place.
        if (!firstLifted)
            firstLifted = node->firstChild;
        while (Range::node_type* child = node->firstChild) {
            NodeTree::unlink(child);
            // Injected between node->prev and node, so taking firstChild again and again keeps the
            // order: children c1 c2 end up as c1 c2 node.
            nodes.inject(child, parent, node->prev, node);
        }
        nodes.erase(Range::iterator(parent, node));
        node = next;
    }
    const Range::iterator begin = firstLifted ? Range::iterator(parent, firstLifted) : range.end();
    return Range(nodes, begin, range.end(), range.isReversed());
}

} // namespace tree
} // namespace structure
} // namespace tamrix
