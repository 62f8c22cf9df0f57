#include "libstructure/tree/Push.h"

#include "libstructure/tree/Erase.h"
#include "libstructure/tree/Insert.h"

namespace tamrix {
namespace structure {
namespace tree {

Result Push::operator()(const Range& range) const
{
    Range second = range;
    if (second.empty() || (second.consume(), second.empty()))
        return range;
    NodeTree& nodes = tree(range);
    Range::node_type* first = range.first();
    const Insert wrap(first->value);
    const Range lifted = erase(range.single(first)).value();
    if (!range.isReversed()) {
        // The rest begins at the first node's old neighbour, which the
        // dissolving left in place.
        const Range copy = wrap(Range(nodes, lifted.end(), range.end(), false)).value();
        return lifted.empty() ? copy : range.span(lifted, copy);
    }
    // Reversed, the rest lies before the first node: it now ends where the
    // lifted children begin.
    const Range copy = wrap(Range(nodes, range.begin(), lifted.begin(), true)).value();
    return range.span(lifted, copy);
}

} // namespace tree
} // namespace structure
} // namespace tamrix
