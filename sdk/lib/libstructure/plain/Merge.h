// Folds a run of equal neighbouring nodes (same type object, same text;
// keys and children are not compared) into one childless copy of the first,
// which carries the length of the run, raised to the next Fibonacci number,
// in a REPEAT child when the run is longer than one. Applied at a range's
// first node, reading forward to the range's end; answers the copy. No
// match on an empty range. Only memory can fail.
#pragma once

#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace plain {

// The length of a merged run ("2", "3", "5", "8" ...), the one child of the
// merged node.
extern const NodeType REPEAT;

class Merge {
public:
    tree::Result operator()(const tree::Range& range) const;
};

inline constexpr Merge merge{};

} // namespace plain
} // namespace structure
} // namespace tamrix
