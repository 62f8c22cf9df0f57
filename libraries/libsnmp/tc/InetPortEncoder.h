// InetPortNumber of RFC 4001: the port of a socket address as an
// Unsigned32. Stateless; never fails.
#pragma once

#include "libnet/SocketAddress.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace snmp {
namespace tc {

class InetPortEncoder {
public:
    data::Value operator()(const net::SocketAddress& value) const;
};

} // namespace tc
} // namespace snmp
} // namespace tamrix
