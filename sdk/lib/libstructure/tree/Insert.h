// The wrapping edit: the nodes of a range move, in order and with their
// subtrees, under one new node that takes their place; on an empty range
// the new node is inserted there, childless. Given the node to insert;
// answers the range of the new node alone, in the given range's direction.
// Always matches; fails only on a broken tree (an assertion) or when memory
// runs out.
#pragma once

#include "libstructure/tree/Node.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

class Insert {
public:
    explicit Insert(const Node& node) : m_node(node) {}

    Result operator()(const Range& range) const;

    const Node& node() const { return m_node; }

private:
    Node m_node;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
