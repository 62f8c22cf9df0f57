/*
 * Reads a stream token by token: while a byte is left, it appends an empty node as the tree's last
 * top-level node and lets node_shim fill it with one token.
 */
#include "libstructure/plain/TreeShim.h"

#include "libio/InputStream.h"
#include "libstructure/plain/NodeShim.h"

namespace tamrix {
namespace structure {
namespace plain {

tree_shim::~tree_shim() = default;

void tree_shim::parse(io::InputStream& stream) const
{
    while (stream.peek() >= 0) {
        Node& token = *m_tree.append(m_tree.end(), Node());
        stream >> node_shim(token);
    }
}

} // namespace plain
} // namespace structure
} // namespace tamrix
