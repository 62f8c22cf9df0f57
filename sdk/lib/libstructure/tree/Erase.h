// The dissolving edit: every node of a range gives its children, in order,
// to its own parent in its place, and is then destroyed. Answers, in the
// range's direction, the lifted children up to the range's old end (the
// empty range at that end when no node had children); nodes from the end
// on are not touched. Always matches; fails only on a broken tree (an
// assertion).
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

class Erase {
public:
    Result operator()(const Range& range) const;
};

constexpr Erase erase{};

} // namespace tree
} // namespace structure
} // namespace tamrix
