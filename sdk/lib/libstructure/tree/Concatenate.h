// Joins the texts of a range into one new childless node of a given type
// that replaces the range's nodes and their subtrees: every node's own text
// followed by those of its children, at every level in the range's
// direction, cut to the node text limit. Answers the new node. Always
// matches.
#pragma once

#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"

#include <string>

namespace tamrix {
namespace structure {
namespace tree {

class Concatenate {
public:
    constexpr explicit Concatenate(const NodeType* type) : m_type(type) {}

    Result operator()(const Range& range) const;

private:
    const NodeType* m_type;
};

namespace impl {

// The joined texts of a range, as Concatenate takes them. Recurses as deep
// as the subtrees go: only for plain-text trees, a few levels deep.
std::string concatenate(const Range& range);

} // namespace impl

} // namespace tree
} // namespace structure
} // namespace tamrix
