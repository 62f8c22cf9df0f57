#include "libsnmp/tc/InetAddressEncoder.h"

namespace tamrix {
namespace snmp {
namespace tc {

data::Value InetAddressEncoder::operator()(const net::SocketAddress& value) const
{
    return data::toOctetString(value.ip().data(), value.ip().size());
}

} // namespace tc
} // namespace snmp
} // namespace tamrix
