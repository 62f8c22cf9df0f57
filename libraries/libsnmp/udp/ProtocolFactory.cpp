/*
 * Builds one SNMP datagram handler on each create() call, each with its own message processor over
 * the shared root object, plus copies of the community and the response size bound.
 */
#include "libsnmp/udp/ProtocolFactory.h"

#include "libsnmp/udp/Protocol.h"

namespace tamrix {
namespace snmp {
namespace udp {

ProtocolFactory::ProtocolFactory(object::Object& root, const std::string& community, std::size_t maxMessageSize)
    : m_root(root), m_community(community), m_maxMessageSize(maxMessageSize)
{
}

ProtocolFactory::~ProtocolFactory() = default;

base::SharedPtr<DatagramProtocol> ProtocolFactory::create()
{
    return base::SharedPtr<DatagramProtocol>(new Protocol(m_root, m_community, m_maxMessageSize));
}

} // namespace udp
} // namespace snmp
} // namespace tamrix
