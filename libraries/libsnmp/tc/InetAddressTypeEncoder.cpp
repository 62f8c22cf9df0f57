#include "libsnmp/tc/InetAddressTypeEncoder.h"

namespace tamrix {
namespace snmp {
namespace tc {

data::Value InetAddressTypeEncoder::operator()(const net::SocketAddress& value) const
{
    // The InetAddressType numbers of RFC 4001.
    int type = 0;
    if (value.ip().version() == net::IPV4)
        type = 1;
    else if (value.ip().version() == net::IPV6)
        type = 2;
    return data::Value::make<data::VALUE_INTEGER32>(type);
}

} // namespace tc
} // namespace snmp
} // namespace tamrix
