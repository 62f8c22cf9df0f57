/*
 * Writes and reads the connect request as the magic header ahead of the common request framing,
 * with its four fields registered under their tags.
 */
#include "libsvproto/ConnectRequest.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/OutputStream.h"

namespace tamrix {
namespace svproto {

const char* const ConnectRequest::PROTOCOL_HEADER = "sorvan8 ";

ConnectRequest::ConnectRequest() = default;

ConnectRequest::~ConnectRequest() = default;

void ConnectRequest::serialize(io::OutputStream& stream) const
{
    // The magic goes before Request::serialize, which writes the type code, so this order fixes
    // the wire layout.
    stream << PROTOCOL_HEADER;
    Request::serialize(stream);
}

void ConnectRequest::deserialize(io::InputStream& stream, std::uint64_t limit)
{
    // The literal match fails the read unless the stream starts with exactly the header, before
    // any of the record is parsed.
    stream >> io::input_shims::literal(PROTOCOL_HEADER);
    Request::deserialize(stream, limit);
}

void ConnectRequest::enregisterAll()
{
    // The base registration with REQUEST_CONNECT comes first, then the connect fields.
    Request::enregisterAll(REQUEST_CONNECT);
    enregister(304, sessionKey);
    enregister(318, productId);
    enregister(319, connectNumber);
    enregister(320, connectText);
}

} // namespace svproto
} // namespace tamrix
