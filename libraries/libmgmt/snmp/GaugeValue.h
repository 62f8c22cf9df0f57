// A gauge's current value as Unsigned32 (sent as Gauge32). A gauge
// holds at 4294967295 rather than wrap: 4 GiB and 5 bytes must not read 5.
// A copyable value; never fails.
#pragma once

#include "libmgmt/Gauge.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace mgmt {
namespace snmp {

class GaugeValue {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_UNSIGNED32;

    tamrix::snmp::data::Value operator()(const Gauge& gauge) const;
};

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
