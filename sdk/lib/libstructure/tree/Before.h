// Always matches, with the empty range where the range starts: Choice of an
// element and Before makes the element optional.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

class Before {
public:
    Result operator()(const Range& range) const { return range.start(); }
};

} // namespace tree
} // namespace structure
} // namespace tamrix
