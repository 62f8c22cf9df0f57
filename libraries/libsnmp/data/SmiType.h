// The SMIv2 base types that the BER coding knows, numbered as the value
// kinds 0 to 9 of Value, plus SEQUENCE. toString gives the type's SMI name;
// a number outside 0 to 10 is the assertion failure "invalid SMIv2 type".
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace snmp {
namespace data {

enum SmiType : int32_t {
    SMI_NULL = 0,
    SMI_INTEGER32 = 1,
    SMI_UNSIGNED32 = 2,
    SMI_COUNTER32 = 3,
    SMI_COUNTER64 = 4,
    SMI_TIMETICKS = 5,
    SMI_IPADDRESS = 6,
    SMI_OBJECT_ID = 7,
    SMI_OCTET_STRING = 8,
    SMI_OPAQUE = 9,
    SMI_SEQUENCE = 10
};

std::string toString(SmiType type);

} // namespace data
} // namespace snmp
} // namespace tamrix
