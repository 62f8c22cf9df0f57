// Always matches, with the whole range.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

class Identity {
public:
    Result operator()(const Range& range) const { return range; }
};

} // namespace tree
} // namespace structure
} // namespace tamrix
