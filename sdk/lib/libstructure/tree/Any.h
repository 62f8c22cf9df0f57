// The first node of a range, whatever it is; no match on an empty range.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

class Any {
public:
    Result operator()(const Range& range) const
    {
        Range::node_type* node = range.first();
        return node ? Result(range.single(node)) : Result();
    }
};

} // namespace tree
} // namespace structure
} // namespace tamrix
