/*
 * Gathers the texts of a range depth first in the range's direction, then removes the range's
 * nodes with their subtrees and inserts one node carrying the joined text where they stood.
 */
#include "libstructure/tree/Concatenate.h"

#include "libstructure/tree/EraseAll.h"
#include "libstructure/tree/Node.h"

namespace tamrix {
namespace structure {
namespace tree {

namespace impl {

namespace {

void appendTexts(const Range& range, std::string& text)
{
    // Each node's own text comes before its children's, which are read through down() in the same
    // direction.
    for (Range rest = range; !rest.empty(); rest.consume()) {
        Range::node_type* node = rest.first();
        text += node->value.text();
        appendTexts(rest.single(node).down(), text);
    }
}

} // namespace

std::string concatenate(const Range& range)
{
    std::string text;
    appendTexts(range, text);
    return text;
}

} // namespace impl

Result Concatenate::operator()(const Range& range) const
{
    // The text is joined before EraseAll destroys the nodes; the Node constructor cuts it to
    // MAX_TEXT.
    const Node joined(*m_type, impl::concatenate(range));
    const Range place = EraseAll()(range).value();
    NodeTree& nodes = tree(range);
    return place.single(nodes.insert(place.end(), joined).node());
}

} // namespace tree
} // namespace structure
} // namespace tamrix
