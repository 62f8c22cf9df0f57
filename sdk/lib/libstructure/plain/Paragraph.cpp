/*
 * Groups LINE nodes into PARAGRAPH nodes. The grammar takes one or more lines with children
 * followed by either a run of empty lines or Before, or else a run of empty lines alone. Edit
 * folds a paragraph's trailing empty lines into one with Merge and wraps the lot. Filter applies
 * match and edit from the front until match fails.
 */
#include "libstructure/plain/Paragraph.h"

#include "libstructure/plain/Line.h"
#include "libstructure/plain/Merge.h"
#include "libstructure/plain/Walk.h"
#include "libstructure/tree/Before.h"
#include "libstructure/tree/Choice.h"
#include "libstructure/tree/Insert.h"
#include "libstructure/tree/Plus.h"
#include "libstructure/tree/Sequence.h"

namespace tamrix {
namespace structure {
namespace plain {

const NodeType PARAGRAPH("PLAIN_PARAGRAPH");

namespace paragraph {

namespace {

using tree::Before;
using tree::Choice;
using tree::Plus;
using tree::Sequence;

tree::Result lineOfKind(const tree::Range& range, bool withChildren)
{
    impl::WalkNode* const node = range.first();
    // A LINE counts as empty when it has no children; a node of any other type never matches.
    if (!node || !impl::isTypeNode(node, &LINE) || (node->firstChild != nullptr) != withChildren)
        return tree::Result();
    return range.single(node);
}

const Choice<Sequence<Plus<NonEmptyLine>, Choice<Plus<EmptyLine>, Before>>, Plus<EmptyLine>>
    paragraphGrammar;

} // namespace

tree::Result EmptyLine::operator()(const tree::Range& range) const
{
    return lineOfKind(range, false);
}

tree::Result NonEmptyLine::operator()(const tree::Range& range) const
{
    return lineOfKind(range, true);
}

tree::Result Match::operator()(const tree::Range& range) const
{
    return paragraphGrammar(range);
}

tree::Result Edit::operator()(const tree::Range& range) const
{
    tree::NodeTree& nodes = tree::tree(range);
    tree::Range::node_base_type* parent = range.parent();
    impl::WalkNode* const first = range.begin().node();
    impl::WalkNode* const stop = impl::stopOf(range);
    impl::WalkNode* emptyStart = stop;
    // Walks back from the range's end over empty LINE nodes. previous is the parent's last child
    // when the range runs to the end of its parent.
    while (emptyStart != first) {
        impl::WalkNode* const previous = emptyStart ? emptyStart->prev : parent->lastChild;
        if (!EmptyLine()(range.single(previous)).isSet())
            break;
        emptyStart = previous;
    }
    impl::WalkNode* begin = first;
    // Merge erases those lines and inserts one copy, with a REPEAT child of "3" for three of them
    // or "5" for four. When every line was empty, first is gone and the copy starts the paragraph.
    if (emptyStart != stop) {
        impl::WalkNode* const merged =
            merge(impl::forwardRange(nodes, parent, emptyStart, stop)).value().first();
        if (emptyStart == first)
            begin = merged;
    }
    return tree::Insert(Node(PARAGRAPH))(impl::forwardRange(nodes, parent, begin, stop));
}

tree::Result Filter::operator()(const tree::Range& range) const
{
    tree::NodeTree& nodes = tree::tree(range);
    tree::Range::node_base_type* parent = range.parent();
    impl::WalkNode* const stop = impl::stopOf(range);
    impl::WalkNode* firstParagraph = nullptr;
    impl::WalkNode* node = range.begin().node();
    for (;;) {
        const tree::Result matched = match(impl::forwardRange(nodes, parent, node, stop));
        if (!matched.isSet())
            break;
        impl::WalkNode* const made = edit(matched.value()).value().first();
        if (!firstParagraph)
            firstParagraph = made;
        // Continue after the new PARAGRAPH; the loop ends where match fails, such as at a node
        // that is not a LINE or at the range's end.
        node = made->next;
    }
    // The PARAGRAPH nodes made, or the empty range at the start when none was made.
    return impl::forwardRange(nodes, parent, firstParagraph ? firstParagraph : range.begin().node(),
                              firstParagraph ? node : range.begin().node());
}

} // namespace paragraph
} // namespace plain
} // namespace structure
} // namespace tamrix
