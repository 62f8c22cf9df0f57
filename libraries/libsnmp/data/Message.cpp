/*
 * Reads and writes whole SNMP messages through the BER shims, each as an outer SEQUENCE around the
 * message body. It also measures a framed message from its identifier and length alone, and the
 * wire size of a single variable binding.
 */
#include "libsnmp/data/Message.h"

#include "libio/InputStream.h"
#include "libio/MemoryDevice.h"
#include "libio/OutputStream.h"
#include "libio/StringStream.h"
#include "libio/VectorDevice.h"
#include "libsnmp/shims/Asn1Shims.h"
#include "libsnmp/shims/MessageShims.h"
#include "libsnmp/shims/SmiShims.h"

namespace tamrix {
namespace snmp {
namespace data {

MessageFilter::~MessageFilter() = default;

io::InputStream& operator>>(io::InputStream& stream, Message& message)
{
    // The stream operator passes no filter, so every version and community is decoded; decode is
    // the path that takes one.
    return stream >> shims::in::require_smi_type(SMI_SEQUENCE) >> shims::in::message_shim(&message);
}

io::OutputStream& operator<<(io::OutputStream& stream, const Message& message)
{
    return stream << shims::out::smi_type(SMI_SEQUENCE) << shims::out::message_shim(&message);
}

void decode(const std::vector<unsigned char>& bytes, Message& message, const MessageFilter* filter)
{
    io::MemoryDevice device(bytes.data(), bytes.size());
    io::InputStream stream(device);
    stream >> shims::in::require_smi_type(SMI_SEQUENCE) >> shims::in::message_shim(&message, filter);
}

void encode(const Message& message, std::vector<unsigned char>& bytes)
{
    bytes.clear();
    // Clearing the vector first and then opening it for appending leaves exactly this message's
    // bytes in it.
    io::VectorDevice device(bytes, io::OPEN_WRITE | io::OPEN_APPEND);
    io::OutputStream stream(device);
    stream << message;
    // The flush pushes buffered output into the vector before the stream and device go out of
    // scope.
    stream.flush();
}

std::size_t framedSize(const std::vector<unsigned char>& bytes)
{
    io::MemoryDevice device(bytes.data(), bytes.size());
    io::InputStream stream(device);
    uint32_t length = 0;
    stream >> shims::in::require_smi_type(SMI_SEQUENCE) >> shims::in::asn1_length(length);
    // tell() is the size of the identifier and length just read, and adding the length gives the
    // whole frame: 2 header bytes and a length of 40 give 42.
    return static_cast<std::size_t>(stream.tell()) + length;
}

std::size_t encodedSize(const Variable& variable)
{
    io::StringStream buffer;
    buffer.stream() << shims::out::variable_shim(&variable);
    // The 1 counts the one-byte SEQUENCE identifier in front of the length and contents that the
    // shim writes.
    return 1 + buffer.size();
}

} // namespace data
} // namespace snmp
} // namespace tamrix
