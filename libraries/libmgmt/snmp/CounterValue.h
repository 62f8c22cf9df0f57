// A counter's total as Counter32: its low 32 bits, so a total past
// 4294967295 wraps as a Counter32 must.
// A copyable value; never fails.
#pragma once

#include "libmgmt/Counter.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace mgmt {
namespace snmp {

class CounterValue {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_COUNTER32;

    tamrix::snmp::data::Value operator()(const Counter& counter) const;
};

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
