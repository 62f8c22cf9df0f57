// A service's protocol as the OBJECT IDENTIFIER of the network-services
// MIB: applTCPProtoID.25 for SMTP, the only protocol. Any other value is
// the assertion "invalid service protocol". Stateless.
#pragma once

#include "libsnmp/data/Value.h"
#include "mgmt/ServiceProtocol.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

class ServiceProtocolEncoder {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_OBJECT_ID;

    tamrix::snmp::data::Value operator()(const mgmt::ServiceProtocol& protocol) const;
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
