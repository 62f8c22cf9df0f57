// InetAddressType of RFC 4001 for a socket address: the Integer32 1 for
// IPv4, 2 for IPv6, 0 otherwise. Stateless; never fails.
#pragma once

#include "libnet/SocketAddress.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace snmp {
namespace tc {

class InetAddressTypeEncoder {
public:
    data::Value operator()(const net::SocketAddress& value) const;
};

} // namespace tc
} // namespace snmp
} // namespace tamrix
