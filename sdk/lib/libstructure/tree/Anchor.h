// A range noted before an element edits inside it, and recovered after the
// edit. An edit replaces nodes of the range, the first one among them, but
// never the node before the range nor the end node: so the range as it now
// stands runs from the node after the one that stood before it, to its end.
// Elements that go on reading a range after an edit of theirs read it
// through this, so that a reversed range, whose reading ends at its begin,
// never walks back from a node the edit destroyed. Nothing fails.
#pragma once

#include "libstructure/tree/Range.h"

namespace tamrix {
namespace structure {
namespace tree {
namespace impl {

class Anchor {
public:
    explicit Anchor(const Range& range);

    // The range with its current nodes.
    Range whole() const;
    // What follows a match within the range (Range::after).
    Range after(const Range& match) const { return whole().after(match); }
    // Two adjacent matches a then b within the range (Range::span).
    Range span(const Range& a, const Range& b) const { return m_range.span(a, b); }

private:
    Range m_range;
    Range::node_type* m_before;
};

} // namespace impl
} // namespace tree
} // namespace structure
} // namespace tamrix
