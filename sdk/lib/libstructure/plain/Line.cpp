/*
 * Splits a range at its line breaks into LINE nodes in one pass from the front, erasing each break
 * once its line is wrapped.
 */
#include "libstructure/plain/Line.h"

#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/Walk.h"
#include "libstructure/tree/Insert.h"

namespace tamrix {
namespace structure {
namespace plain {

const NodeType LINE("PLAIN_LINE");

namespace line {

tree::Result Filter::operator()(const tree::Range& range) const
{
    tree::NodeTree& nodes = tree::tree(range);
    tree::Range::node_base_type* parent = range.parent();
    impl::WalkNode* const stop = impl::stopOf(range);
    impl::WalkNode* firstLine = nullptr;
    for (impl::WalkNode* node = range.begin().node(); node != stop;) {
        impl::WalkNode* lineEnd = node;
        // Scan to the next BREAK or the range's end; node..lineEnd may be empty, which gives an
        // empty LINE.
        while (lineEnd != stop && !impl::isTypeNode(lineEnd, linebreak))
            lineEnd = lineEnd->next;
        impl::WalkNode* const made =
            tree::Insert(Node(LINE))(impl::forwardRange(nodes, parent, node, lineEnd))
                .value()
                .first();
        if (!firstLine)
            firstLine = made;
        if (lineEnd == stop)
            break;
        // The next line's start is read before the break is erased. A break that is the range's
        // last node makes node equal stop, ending the loop with no extra LINE.
        node = lineEnd->next;
        nodes.erase(tree::Range::iterator(parent, lineEnd));
    }
    return impl::forwardRange(nodes, parent, firstLine ? firstLine : stop, stop);
}

} // namespace line
} // namespace plain
} // namespace structure
} // namespace tamrix
