// Lines of a plain text: every run of nodes up to a line break becomes one
// LINE node over them, the break itself erased; a break with nothing before
// it is an empty LINE node. A break at the very end makes no further empty
// line. Afterwards no BREAK node is left at the level of the range. Always
// matches, with the LINE nodes (the empty range at the start when the
// range was empty).
#pragma once

#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace plain {

extern const NodeType LINE;

namespace line {

class Filter {
public:
    tree::Result operator()(const tree::Range& range) const;
};

inline constexpr Filter filter{};

} // namespace line
} // namespace plain
} // namespace structure
} // namespace tamrix
