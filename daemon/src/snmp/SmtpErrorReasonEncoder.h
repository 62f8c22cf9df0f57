// An inbound SMTP error's reason as INTEGER (SmtpErrorReasonTc): its number
// plus one.
// A number outside the enumeration is the assertion "invalid SMTP error reason".
// Stateless.
#pragma once

#include "mgmt/SmtpErrorReason.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

class SmtpErrorReasonEncoder {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_INTEGER32;

    tamrix::snmp::data::Value operator()(const mgmt::SmtpErrorReason& reason) const;
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
