// Removes the nodes of a range with their whole subtrees; answers the empty
// range at the range's old end. Always matches.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

class EraseAll {
public:
    Result operator()(const Range& range) const;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
