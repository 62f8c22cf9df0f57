// The first half of the structural fingerprint of a mail: every node of
// its structure tree, together with its parent and its children, is hashed
// into one of 256 buckets of a histogram, so that two mails with the same
// structure tree fill the same buckets (Evaluate.h turns them into bits).
// The walk needs no recursion, whatever the tree's depth, and each node's
// key is computed once and cached in the node, the one thing aggregation
// writes into the tree. Fails only on a broken tree (an assertion).
#pragma once

#include "libbase/Tree.h"
#include "libsdkbase/Histogram.h"
#include "libstructure/tree/Node.h"

#include <cstdint>

namespace tamrix {
namespace structure {
namespace fingerprint {

// Adds one hash for every leaf and m + 2 for every node with m children.
void aggregate(sdkbase::Histogram& histogram, const base::Tree<Node>& tree);

// The node's key: its cached one, else the hash of its kind's name and its
// text ("alpha.hello", lower-cased), 0 when both are empty.
std::uint32_t key(const Node& node);

} // namespace fingerprint
} // namespace structure
} // namespace tamrix
