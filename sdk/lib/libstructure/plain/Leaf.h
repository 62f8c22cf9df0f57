// The leaf step for the first token of a range: a punctuation token stays
// as it is, a blank is removed (answering the empty range where it stood),
// a word mixing letters and digits becomes one ALNUM node, and any other
// node keeps its type and children but loses its text. No match only on an
// empty range.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace plain {
namespace impl {

class Leaf {
public:
    tree::Result operator()(const tree::Range& range) const;
};

} // namespace impl
} // namespace plain
} // namespace structure
} // namespace tamrix
