// An INTEGER (Integer32) value, as the textual conventions of the MIB
// publish their numbers.
#pragma once

#include "libsnmp/data/Value.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace snmp {

inline tamrix::snmp::data::Value integer(int32_t number)
{
    return tamrix::snmp::data::Value::make<tamrix::snmp::data::VALUE_INTEGER32>(static_cast<int>(number));
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
