// SnmpAdminString of RFC 3411: the text with every bare line feed turned
// into CR LF, cut at 255 octets without splitting an added CR LF. No
// character-set check. Stateless; never fails.
#pragma once

#include "libsnmp/data/Value.h"

#include <string>

namespace tamrix {
namespace snmp {
namespace tc {

class SnmpAdminStringEncoder {
public:
    data::Value operator()(const std::string& value) const;
};

} // namespace tc
} // namespace snmp
} // namespace tamrix
