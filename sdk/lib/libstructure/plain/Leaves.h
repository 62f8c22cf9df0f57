// The leaf step over a whole range, at its top level: every run of tokens
// is reduced to its neutral shape (Leaf.h), then its equal neighbours are
// merged (Merge.h), line breaks excepted, which stay one node each; nodes
// that are not tokens are stepped over, their subtrees untouched. Always
// matches, with the range as it now stands (the empty range at its start
// when nothing is left). The leaf rewrite, which also reaches the tokens in
// the subtrees, is Transform<Search<Plus<Atoms>>, impl::Leaves>.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace plain {
namespace impl {

class Leaves {
public:
    tree::Result operator()(const tree::Range& range) const;
};

} // namespace impl
} // namespace plain
} // namespace structure
} // namespace tamrix
