/*
 * Implements the range operations: a range over a tree's top-level nodes, stepping through it with
 * first and consume, and building the sub-ranges that results are made of. In the methods that
 * build sub-ranges, a reversed range takes from the match the end that a forward range would take
 * from the other side, so "after" and "before" follow the reading direction. distance counts nodes
 * by stepping through a copy of the range.
 */
#include "libstructure/tree/Range.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace structure {
namespace tree {

const Range Range::invalid;

Range::Range(NodeTree& tree)
    : m_tree(&tree), m_begin(NodeTree::beginChildren(&tree)), m_end(NodeTree::endChildren(&tree)),
      m_reversed(false)
{
}

Range Range::down() const
{
    // An empty range has no first node, and the iterator below fails its
    // own check on the null node.
    node_type* node = first();
    node_base_type* top = node;
    return Range(m_tree, iterator(top, node ? node->firstChild : nullptr),
                 iterator(top, nullptr), m_reversed);
}

Range::node_type* Range::first() const
{
    if (empty())
        return nullptr;
    if (!m_reversed)
        return m_begin.node();
    // Reversed, the first node is the one just before m_end; copying the end keeps this range
    // unchanged. Over a,b,c reversed this gives c.
    iterator last = m_end;
    --last;
    return last.node();
}

void Range::consume()
{
    TAMRIX_ASSERT(!empty());
    if (m_reversed)
        --m_end;
    else
        ++m_begin;
}

Range Range::start() const
{
    return m_reversed ? Range(m_tree, m_end, m_end, true) : Range(m_tree, m_begin, m_begin, false);
}

Range Range::after(const Range& match) const
{
    // Reversed reading runs from end to begin, so what follows the match lies between this range's
    // begin and the match's begin.
    return m_reversed ? Range(m_tree, m_begin, match.m_begin, true)
                      : Range(m_tree, match.m_end, m_end, false);
}

Range Range::before(const Range& match) const
{
    return m_reversed ? Range(m_tree, match.m_end, m_end, true)
                      : Range(m_tree, m_begin, match.m_begin, false);
}

Range Range::single(node_type* node) const
{
    node_base_type* parent = node->parent;
    // The node's next sibling is the end, giving exactly one node under the node's own parent.
    return Range(m_tree, iterator(parent, node), iterator(parent, node->next), m_reversed);
}

Range Range::span(const Range& a, const Range& b) const
{
    // Reversed, a is read first, so it lies after b in tree order.
    return m_reversed ? Range(m_tree, b.m_begin, a.m_end, true)
                      : Range(m_tree, a.m_begin, b.m_end, false);
}

std::size_t distance(const Range& range)
{
    std::size_t count = 0;
    // Counting consumes a copy, so the passed range stays as it was.
    for (Range rest = range; !rest.empty(); rest.consume())
        ++count;
    return count;
}

std::pair<Range::iterator, Range::iterator> iterate(const Range& range)
{
    return std::make_pair(range.begin(), range.end());
}

NodeTree& tree(const Range& range)
{
    TAMRIX_ASSERT(range.m_tree != 0);
    return *range.m_tree;
}

} // namespace tree
} // namespace structure
} // namespace tamrix
