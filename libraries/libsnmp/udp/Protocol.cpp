#include "libsnmp/udp/Protocol.h"

#include "libio/IoException.h"

namespace tamrix {
namespace snmp {
namespace udp {

Protocol::Protocol(object::Object& root, const std::string& community, std::size_t maxMessageSize)
    : m_processor(root, community, maxMessageSize)
{
}

Protocol::~Protocol() = default;

void Protocol::checkFraming(const std::vector<uint8_t>& bytes)
{
    // Bytes past the message, or a message that claims more than arrived,
    // mean the datagram is not one SNMP message.
    if (data::framedSize(bytes) != bytes.size())
        throw io::ParseFailed("SNMP message length does not match the datagram", __FILE__, __LINE__);
}

void Protocol::read(data::Message& message, const std::vector<uint8_t>& bytes) const
{
    checkFraming(bytes);
    data::decode(bytes, message, &m_processor);
}

void Protocol::write(const data::Message& message, std::vector<uint8_t>& bytes) const
{
    m_processor.encode(message, bytes);
}

void Protocol::process(const std::vector<uint8_t>& inBuffer, std::vector<uint8_t>& outBuffer,
                       const net::SocketAddress& peer)
{
    outBuffer.clear();
    try {
        checkFraming(inBuffer);
        m_processor.answer(inBuffer, outBuffer, peer);
    } catch (...) {
        outBuffer.clear();
    }
}

} // namespace udp
} // namespace snmp
} // namespace tamrix
