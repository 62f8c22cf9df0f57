#include "libsnmp/udp/Protocol.h"

namespace tamrix {
namespace snmp {
namespace udp {

Protocol::Protocol(object::Object& root, const std::string& community, std::size_t maxMessageSize)
    : m_processor(root, community, maxMessageSize)
{
}

Protocol::~Protocol() = default;

void Protocol::read(data::Message& message, const std::vector<uint8_t>& bytes) const
{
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
        m_processor.answer(inBuffer, outBuffer, peer);
    } catch (...) {
        outBuffer.clear();
    }
}

} // namespace udp
} // namespace snmp
} // namespace tamrix
