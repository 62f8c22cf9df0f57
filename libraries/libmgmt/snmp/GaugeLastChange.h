// The time of a gauge's last rise (its creation until then; a fall
// does not move it) as an 11-octet DateAndTime in UTC.
// A copyable value; never fails.
#pragma once

#include "libmgmt/Gauge.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace mgmt {
namespace snmp {

class GaugeLastChange {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_OCTET_STRING;

    tamrix::snmp::data::Value operator()(const Gauge& gauge) const;
};

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
