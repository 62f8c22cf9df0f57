#include "libstructure/Aggregate.h"

#include "libbase/StringTools.h"
#include "libstructure/Hashword.h"

#include <string>

namespace tamrix {
namespace structure {
namespace fingerprint {

namespace {

typedef base::Tree<Node> NodeTree;

// Every byte taken as a signed byte, whatever the signedness of char on the
// machine: bytes 128 to 255 become 0xffffff80 to 0xffffffff everywhere.
std::uint32_t widen(char byte)
{
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<signed char>(byte)));
}

// The node's words with three neighbouring child keys into the histogram.
void addHash(sdkbase::Histogram& histogram, std::uint32_t parent, std::uint32_t node,
             std::uint32_t first, std::uint32_t second, std::uint32_t third)
{
    const std::uint32_t words[5] = {parent, node, first, second, third};
    histogram.add(static_cast<std::uint8_t>(hashword(words, 5, 0) & 0xff));
}

} // namespace

std::uint32_t key(const Node& node)
{
    if (node.key() != 0)
        return node.key();
    std::string text = node.type().name();
    if (!text.empty() && !node.text().empty())
        text += '.';
    text += node.text();
    if (text.empty())
        return 0;
    base::lowercaseInPlace(text);
    std::uint32_t hash = widen(text[0]) << 7;
    for (const char byte : text)
        hash = (hash * 1000003u) ^ widen(byte);
    hash ^= static_cast<std::uint32_t>(text.size());
    node.setKey(hash);
    return hash;
}

void aggregate(sdkbase::Histogram& histogram, const NodeTree& tree)
{
    for (NodeTree::const_iterator it = tree.begin(); it != tree.end(); ++it) {
        const NodeTree::node_type* node = it.node();
        const std::uint32_t parentKey =
            node->parent == &tree ? 0
                                  : key(static_cast<const NodeTree::node_type*>(node->parent)->value);
        const std::uint32_t nodeKey = key(node->value);
        if (!node->firstChild) {
            addHash(histogram, parentKey, nodeKey, 0, 0, 0);
            continue;
        }
        // Windows of three over the child keys, two zero keys before and
        // after them.
        std::uint32_t first = 0;
        std::uint32_t second = 0;
        for (const NodeTree::node_type* child = node->firstChild; child; child = child->next) {
            const std::uint32_t third = key(child->value);
            addHash(histogram, parentKey, nodeKey, first, second, third);
            first = second;
            second = third;
        }
        addHash(histogram, parentKey, nodeKey, first, second, 0);
        addHash(histogram, parentKey, nodeKey, second, 0, 0);
    }
}

} // namespace fingerprint
} // namespace structure
} // namespace tamrix
