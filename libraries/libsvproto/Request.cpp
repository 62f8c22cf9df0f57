/*
 * Implements the header every request shares. enregisterAll(RequestType) stores the type as the
 * class code and registers tags 258, 312 and 317. serialize writes that code as a big-endian
 * 32-bit word before the record, and deserialize reads it and compares it with the object's own
 * code first.
 */
#include "libsvproto/Request.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"

namespace tamrix {
namespace svproto {

Request::Request() = default;

Request::~Request() = default;

void Request::enregisterAll(RequestType type)
{
    // This must run before serialize or deserialize, because both of them use this code.
    setClassCode(type);
    enregister(258, message, 4096);
    enregister(312, headerNumber);
    enregister(317, clientIdentity);
}

RequestType Request::type() const
{
    return static_cast<RequestType>(classCode());
}

void Request::serialize(io::OutputStream& stream) const
{
    stream << io::output_shims::be<std::uint32_t>(classCode());
    SerializableStruct::serialize(stream);
}

void Request::deserialize(io::InputStream& stream, std::uint64_t limit)
{
    std::uint32_t code = 0;
    stream >> io::input_shims::be<std::uint32_t>(code);
    if (code != classCode())
        throw io::ParseFailed("Unexpected type header", __FILE__, __LINE__);
    SerializableStruct::deserialize(stream, limit);
}

} // namespace svproto
} // namespace tamrix
