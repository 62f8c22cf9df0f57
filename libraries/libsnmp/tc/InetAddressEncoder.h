// InetAddress of RFC 4001 for a socket address: its raw address octets in
// network order (4 for IPv4, 16 for IPv6). Stateless; never fails.
#pragma once

#include "libnet/SocketAddress.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace snmp {
namespace tc {

class InetAddressEncoder {
public:
    data::Value operator()(const net::SocketAddress& value) const;
};

} // namespace tc
} // namespace snmp
} // namespace tamrix
