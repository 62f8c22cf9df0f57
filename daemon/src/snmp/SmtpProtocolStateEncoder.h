// An SMTP session's protocol state as INTEGER (SmtpProtocolStateTc): its
// number plus one.
// A number outside the enumeration is the assertion "invalid SMTP protocol state".
// Stateless.
#pragma once

#include "libsmtp/ProtocolState.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

class SmtpProtocolStateEncoder {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_INTEGER32;

    tamrix::snmp::data::Value operator()(const smtp::ProtocolState& state) const;
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
