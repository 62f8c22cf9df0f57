// The whole plain-text pass over the tokens of one text, in this order:
// URLs, e-mail addresses, the leaf step, lines, paragraphs, and one
// DOCUMENT node over the paragraphs in place of the range. Always matches,
// with the DOCUMENT node (childless for an empty text).
#pragma once

#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace plain {

extern const NodeType DOCUMENT;

namespace document {

class Filter {
public:
    tree::Result operator()(const tree::Range& range) const;
};

inline constexpr Filter filter{};

} // namespace document
} // namespace plain
} // namespace structure
} // namespace tamrix
