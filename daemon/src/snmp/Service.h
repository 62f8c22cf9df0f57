// The columns of serviceIn and serviceOut, one row per service address:
// the address (type, octets, port), the entry's creation, the protocol,
// the open connections (now, averages, last rise) and the errors (total,
// increases, last change).
#pragma once

#include "libmgmt/snmp/RowConverter.h"
#include "libnet/SocketAddress.h"
#include "mgmt/ServiceInfo.h"

#include <utility>

namespace tamrix {
namespace sorvane {
namespace snmp {

class Service : public tamrix::mgmt::snmp::RowConverter<std::pair<const net::SocketAddress, mgmt::ServiceInfo>> {
public:
    Service();
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
