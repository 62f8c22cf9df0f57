#include "libstructure/plain/Merge.h"

#include "libstructure/tree/Node.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace structure {
namespace plain {

const NodeType REPEAT("REPEAT");

namespace {

bool equalNodes(const Node& a, const Node& b)
{
    return &a.type() == &b.type() && a.text() == b.text();
}

// The least of 2, 3, 5, 8, 13 ... that is at least count. A run is never
// longer than the nodes a tree can hold, far below where the sequence
// leaves 64 bits.
std::uint64_t fibonacciCeiling(std::uint64_t count)
{
    std::uint64_t previous = 1;
    std::uint64_t current = 2;
    while (current < count) {
        const std::uint64_t next = previous + current;
        previous = current;
        current = next;
    }
    return current;
}

} // namespace

tree::Result Merge::operator()(const tree::Range& range) const
{
    tree::Range::node_type* node = range.first();
    if (!node)
        return tree::Result();
    tree::NodeTree& nodes = tree::tree(range);
    tree::Range::node_base_type* parent = node->parent;
    tree::Range::node_type* const stop = range.end().node();
    const Node model = node->value;
    std::uint64_t count = 0;
    while (node != stop && equalNodes(node->value, model)) {
        tree::Range::node_type* next = node->next;
        nodes.erase(tree::Range::iterator(parent, node));
        ++count;
        node = next;
    }
    tree::Range::node_type* copy = nodes.insert(tree::Range::iterator(parent, node), model).node();
    if (count > 1)
        nodes.insert(tree::Range::iterator(copy, nullptr),
                     Node(REPEAT, std::to_string(fibonacciCeiling(count))));
    return range.single(copy);
}

} // namespace plain
} // namespace structure
} // namespace tamrix
