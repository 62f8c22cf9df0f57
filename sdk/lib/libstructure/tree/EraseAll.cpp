/*
 * Erases the range's nodes one at a time, each erase giving the position after it, until the end
 * position, which is never erased.
 */
#include "libstructure/tree/EraseAll.h"

namespace tamrix {
namespace structure {
namespace tree {

Result EraseAll::operator()(const Range& range) const
{
    NodeTree& nodes = tree(range);
    Range::iterator position = range.begin();
    while (position != range.end())
        position = nodes.erase(position);
    return Range(nodes, range.end(), range.end(), range.isReversed());
}

} // namespace tree
} // namespace structure
} // namespace tamrix
