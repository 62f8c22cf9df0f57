/*
 * Implements the header every response shares. enregisterAll(ResponseType) stores the class code
 * and registers status 257 and message 258. serialize and deserialize write or take a big-endian
 * 32-bit code in front of the record.
 */
#include "libsvproto/Response.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"

namespace tamrix {
namespace svproto {

Response::Response() = default;

Response::~Response() = default;

void Response::enregisterAll(ResponseType type)
{
    setClassCode(type);
    enregister(257, status);
    enregister(258, message, 4096);
}

ResponseType Response::type() const
{
    return static_cast<ResponseType>(classCode());
}

void Response::serialize(io::OutputStream& stream) const
{
    stream << io::output_shims::be<std::uint32_t>(classCode());
    SerializableStruct::serialize(stream);
}

void Response::deserialize(io::InputStream& stream, std::uint64_t limit)
{
    std::uint32_t code = 0;
    // The code is read only to move past it.
    stream >> io::input_shims::be<std::uint32_t>(code);
    SerializableStruct::deserialize(stream, limit);
}

} // namespace svproto
} // namespace tamrix
