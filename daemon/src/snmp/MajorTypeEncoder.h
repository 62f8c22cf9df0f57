// A mail classification's major type as INTEGER: its number plus one.
// A number outside the enumeration is the assertion "invalid major type".
// Stateless.
#pragma once

#include "libbase/MailType.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

class MajorTypeEncoder {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_INTEGER32;

    tamrix::snmp::data::Value operator()(const base::mailtypes::MajorType& major) const;
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
