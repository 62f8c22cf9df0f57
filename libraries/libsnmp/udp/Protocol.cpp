#include "libsnmp/udp/Protocol.h"

#include "libdebug/Exception.h"

namespace tamrix {
namespace snmp {
namespace udp {

Protocol::Protocol(object::Object& root, const std::string& community, std::size_t maxMessageSize)
    : m_processor(root, community, maxMessageSize), m_maxMessageSize(maxMessageSize)
{
}

Protocol::~Protocol() = default;

void Protocol::read(data::Message& message, const std::vector<uint8_t>& bytes) const
{
    data::decode(bytes, message, &m_processor);
}

void Protocol::write(const data::Message& message, std::vector<uint8_t>& bytes) const
{
    data::encode(message, bytes);
    if (bytes.size() > m_maxMessageSize)
        throw debug::Exception("SNMP response too long", __FILE__, __LINE__);
}

void Protocol::process(const std::vector<uint8_t>& inBuffer, std::vector<uint8_t>& outBuffer,
                       const net::SocketAddress& peer)
{
    outBuffer.clear();
    try {
        data::Message request;
        read(request, inBuffer);
        data::Message response;
        m_processor.process(request, response, peer);
        write(response, outBuffer);
    } catch (...) {
        outBuffer.clear();
    }
}

} // namespace udp
} // namespace snmp
} // namespace tamrix
