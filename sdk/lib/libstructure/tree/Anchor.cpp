/*
 * Notes the node just before a range's begin, or the parent's last child when the range is empty
 * at its end, and rebuilds the range from that node's current successor.
 */
#include "libstructure/tree/Anchor.h"

namespace tamrix {
namespace structure {
namespace tree {
namespace impl {

Anchor::Anchor(const Range& range) : m_range(range), m_before(nullptr)
{
    Range::node_type* begin = range.begin().node();
    Range::node_base_type* parent = range.parent();
    if (begin)
        m_before = begin->prev;
    else if (parent)
        m_before = parent->lastChild;
}

Range Anchor::whole() const
{
    Range::node_base_type* parent = m_range.parent();
    if (!parent)
        return m_range;
    // A null m_before means the range began at the parent's first child, so whatever is first now
    // begins it.
    Range::node_type* begin = m_before ? m_before->next : parent->firstChild;
    return Range(tree(m_range), Range::iterator(parent, begin), m_range.end(),
                 m_range.isReversed());
}

} // namespace impl
} // namespace tree
} // namespace structure
} // namespace tamrix
