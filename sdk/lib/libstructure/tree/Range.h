// A run of sibling nodes of a structure tree with a direction: what every
// grammar element of the structure library is given and what it answers
// (set: the part of the tree it matched, after its edits; unset: no match).
// A reversed range holds the same nodes but is read from its end backwards.
// A range is a small value; it does not own its nodes, and an edit of the
// tree may leave other ranges over the edited nodes dangling, which is why
// the elements note the neighbours of a range before they edit (Anchor.h).
// Broken preconditions (down of an empty range, the tree of the invalid
// range) are assertion failures.
#pragma once

#include "libbase/Maybe.h"
#include "libbase/Tree.h"
#include "libstructure/tree/Node.h"

#include <cstddef>
#include <utility>

namespace tamrix {
namespace structure {
namespace tree {

typedef base::Tree<Node> NodeTree;

class Range {
public:
    typedef NodeTree::sibling_iterator iterator;
    typedef NodeTree::node_type node_type;
    typedef NodeTree::node_base_type node_base_type;

    // No tree, null iterators, forward: the value of an unset result.
    static const Range invalid;

    Range() : m_tree(nullptr), m_reversed(false) {}
    // Every top-level node of the tree, forward.
    explicit Range(NodeTree& tree);
    Range(NodeTree& tree, const iterator& begin, const iterator& end, bool reversed)
        : m_tree(&tree), m_begin(begin), m_end(end), m_reversed(reversed)
    {
    }

    const iterator& begin() const { return m_begin; }
    const iterator& end() const { return m_end; }
    node_base_type* parent() const { return m_begin.parent(); }

    bool empty() const { return m_begin == m_end; }
    bool isReversed() const { return m_reversed; }
    Range reverse() const { return Range(m_tree, m_begin, m_end, !m_reversed); }
    // The children of the first node, in this range's direction.
    Range down() const;

    // The first node in the range's direction; null when the range is empty.
    node_type* first() const;
    // Drops the first node: forward the begin moves on, reversed the end
    // moves back. The range must not be empty.
    void consume();
    // The empty range where reading starts (begin forward, end reversed).
    Range start() const;
    // The part of this range read after a match within it, in its
    // direction.
    Range after(const Range& match) const;
    // The part of this range read before a match within it.
    Range before(const Range& match) const;
    // One node of this range's tree, in its direction.
    Range single(node_type* node) const;
    // Two adjacent matches a then b, read in this range's direction.
    Range span(const Range& a, const Range& b) const;

    friend NodeTree& tree(const Range& range);
    friend bool operator==(const Range& a, const Range& b)
    {
        return a.m_tree == b.m_tree && a.m_begin.parent() == b.m_begin.parent() &&
               a.m_begin == b.m_begin && a.m_end.parent() == b.m_end.parent() &&
               a.m_end == b.m_end && a.m_reversed == b.m_reversed;
    }

private:
    Range(NodeTree* tree, const iterator& begin, const iterator& end, bool reversed)
        : m_tree(tree), m_begin(begin), m_end(end), m_reversed(reversed)
    {
    }

    NodeTree* m_tree;
    iterator m_begin;
    iterator m_end;
    bool m_reversed;
};

// The number of nodes in the range.
std::size_t distance(const Range& range);
// Begin and end, whatever the direction.
std::pair<Range::iterator, Range::iterator> iterate(const Range& range);
// The tree of the range; not the invalid range.
NodeTree& tree(const Range& range);

typedef base::Maybe<Range> Result;

} // namespace tree
} // namespace structure

namespace base {

template <>
struct MaybeTraits<structure::tree::Range> {
    // Equal to Range::invalid, without depending on the order of static
    // initialisation.
    static structure::tree::Range defaultValue() { return structure::tree::Range(); }
};

} // namespace base
} // namespace tamrix
