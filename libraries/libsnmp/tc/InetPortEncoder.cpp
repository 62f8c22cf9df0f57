#include "libsnmp/tc/InetPortEncoder.h"

namespace tamrix {
namespace snmp {
namespace tc {

data::Value InetPortEncoder::operator()(const net::SocketAddress& value) const
{
    return data::Value::make<data::VALUE_UNSIGNED32>(static_cast<unsigned int>(value.port()));
}

} // namespace tc
} // namespace snmp
} // namespace tamrix
