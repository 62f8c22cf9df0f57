// A mail classification's minor type as INTEGER: its number plus one, but
// the nine user types share 1 with the absent minor type (a manager knows
// no names for them).
// A number outside the enumeration is the assertion "invalid minor type".
// Stateless.
#pragma once

#include "libbase/MailType.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

class MinorTypeEncoder {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_INTEGER32;

    tamrix::snmp::data::Value operator()(const base::mailtypes::MinorType& minor) const;
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
