// Makes a new SNMP datagram handler over the root object and the agent's
// settings for every datagram.
#pragma once

#include "libsnmp/udp/DatagramProtocolFactory.h"

#include <cstddef>
#include <string>

namespace tamrix {
namespace snmp {
namespace object {
class Object;
}

namespace udp {

class ProtocolFactory : public DatagramProtocolFactory {
public:
    // The root must outlive the factory.
    ProtocolFactory(object::Object& root, const std::string& community, std::size_t maxMessageSize);
    ~ProtocolFactory() override;

    base::SharedPtr<DatagramProtocol> create() override;

private:
    object::Object& m_root;
    std::string m_community;
    std::size_t m_maxMessageSize;
};

} // namespace udp
} // namespace snmp
} // namespace tamrix
