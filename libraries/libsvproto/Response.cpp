#include "libsvproto/Response.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"

namespace tamrix {
namespace svproto {

Response::Response() : m_type(static_cast<ResponseType>(0))
{
}

Response::~Response() = default;

void Response::enregisterAll(ResponseType type)
{
    m_type = type;
    enregister(257, status);
    enregister(258, message, 4096);
}

ResponseType Response::type() const
{
    enregisterOnce();
    return m_type;
}

void Response::serialize(io::OutputStream& stream) const
{
    enregisterOnce();
    stream << io::output_shims::be<std::uint32_t>(m_type);
    SerializableStruct::serialize(stream);
}

void Response::deserialize(io::InputStream& stream, std::uint64_t limit)
{
    enregisterOnce();
    std::uint32_t code = 0;
    stream >> io::input_shims::be<std::uint32_t>(code);
    SerializableStruct::deserialize(stream, limit);
}

} // namespace svproto
} // namespace tamrix
