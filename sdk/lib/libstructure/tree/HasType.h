// The first node of a range when it is of one node type (the same object).
#pragma once

#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

class HasType {
public:
    constexpr explicit HasType(const NodeType* type) : m_type(type) {}

    Result operator()(const Range& range) const
    {
        Range::node_type* node = range.first();
        return node && &node->value.type() == m_type ? Result(range.single(node)) : Result();
    }

private:
    const NodeType* m_type;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
