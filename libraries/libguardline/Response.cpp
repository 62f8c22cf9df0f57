/*
 * Reads and writes the one response: the code as a bare big-endian 32-bit value, then the record
 * whose members enregisterAll binds to tags 100 to 500.
 */
#include "libguardline/Response.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"

namespace tamrix {
namespace guardline {

Response::Response(ResponseCode c) : code(c), protocolId(0), peerId(0), sessionId(0)
{
}

Response::~Response() = default;

void Response::serialize(io::OutputStream& stream) const
{
    stream << io::output_shims::be<std::uint32_t>(static_cast<std::uint32_t>(code));
    svproto::SerializableStruct::serialize(stream);
}

void Response::deserialize(io::InputStream& stream, std::uint64_t limit)
{
    std::uint32_t value = 0;
    stream >> io::input_shims::be<std::uint32_t>(value);
    // Cast without a range check, so any reply code reaches the caller; the code is set before the
    // body is read, so a failed body still leaves it changed.
    code = static_cast<ResponseCode>(value);
    svproto::SerializableStruct::deserialize(stream, limit);
}

void Response::enregisterAll()
{
    enregister(100, protocolId);
    enregister(101, peerId);
    enregister(200, sessionId);
    enregister(300, address);
    enregister(400, delay);
    enregister(500, text);
}

} // namespace guardline
} // namespace tamrix
