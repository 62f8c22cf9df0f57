// Paragraphs of a plain text's lines: one or more non-empty LINE nodes and
// the empty ones after them, or a run of empty lines at the start, become
// one PARAGRAPH node; the trailing empty lines are merged into one, which
// carries the repeat marker when there were several. filter applies the
// paragraph grammar from the start of a run of lines until it no longer
// matches and answers the paragraphs made (the empty range at the start
// when none was).
#pragma once

#include "libstructure/tree/NodeType.h"
#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace plain {

extern const NodeType PARAGRAPH;

namespace paragraph {

// One LINE node without children at the start of the range.
class EmptyLine {
public:
    tree::Result operator()(const tree::Range& range) const;
};

// One LINE node with children at the start of the range.
class NonEmptyLine {
public:
    tree::Result operator()(const tree::Range& range) const;
};

// Non-empty lines and the empty lines after them, or empty lines alone.
class Match {
public:
    tree::Result operator()(const tree::Range& range) const;
};

// One matched paragraph into a PARAGRAPH node; answers that node.
class Edit {
public:
    tree::Result operator()(const tree::Range& range) const;
};

class Filter {
public:
    tree::Result operator()(const tree::Range& range) const;
};

inline constexpr Match match{};
inline constexpr Edit edit{};
inline constexpr Filter filter{};

} // namespace paragraph
} // namespace plain
} // namespace structure
} // namespace tamrix
