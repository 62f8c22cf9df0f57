// Pushes the first node of a range below the rest: its children take its
// place and a childless copy of it (type, text and key) wraps the other
// nodes of the range. Answers the lifted children and the copy. A range of
// fewer than two nodes is answered unchanged. Always matches.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {

class Push {
public:
    Result operator()(const Range& range) const;
};

} // namespace tree
} // namespace structure
} // namespace tamrix
