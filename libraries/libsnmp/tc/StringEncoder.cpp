#include "libsnmp/tc/StringEncoder.h"

namespace tamrix {
namespace snmp {
namespace tc {

data::Value StringEncoder::operator()(const std::string& value) const
{
    return data::toOctetString(value.data(), value.size());
}

} // namespace tc
} // namespace snmp
} // namespace tamrix
