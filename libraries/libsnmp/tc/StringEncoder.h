// A text as an octet string, bytes unchanged and uncut. Stateless; never
// fails (strings above 65535 octets are refused when they are written).
#pragma once

#include "libsnmp/data/Value.h"

#include <string>

namespace tamrix {
namespace snmp {
namespace tc {

class StringEncoder {
public:
    data::Value operator()(const std::string& value) const;
};

} // namespace tc
} // namespace snmp
} // namespace tamrix
