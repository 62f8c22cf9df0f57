/*
 * Reads one token from a stream into the node it was given: the first byte picks the type, and
 * further bytes are appended while that type accepts the next one.
 */
#include "libstructure/plain/NodeShim.h"

#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libstructure/plain/Atoms.h"
#include "libstructure/plain/TokenClass.h"

namespace tamrix {
namespace structure {
namespace plain {

namespace {

void takeByte(io::InputStream& stream, Node& token)
{
    const char byte = static_cast<char>(stream.get());
    token.appendText(&byte, 1);
}

} // namespace

node_shim::~node_shim() = default;

void node_shim::parse(io::InputStream& stream) const
{
    const int first = stream.peek();
    if (first < 0)
        throw io::MatchFailed("node", __FILE__, __LINE__);
    const NodeType& type = impl::tokenType(first);
    m_node = Node(type);
    takeByte(stream, m_node);
    // A break is never extended, except that "\r\n" is taken as one token; "\n\n" stays two.
    if (&type == &BREAK) {
        if (first == '\r' && stream.peek() == '\n')
            takeByte(stream, m_node);
        return;
    }
    while (impl::continuesToken(type, stream.peek()))
        takeByte(stream, m_node);
}

} // namespace plain
} // namespace structure
} // namespace tamrix
