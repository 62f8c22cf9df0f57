#include "snmp/SnmpConfig.h"

#include "libnet/IpAddress.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

SnmpConfig::SnmpConfig() : listenAddress(net::IpAddress::LOCALHOST, DEFAULT_PORT), useTcp(false) {}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
