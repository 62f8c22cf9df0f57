// A counter's total as Counter64, all 64 bits.
// A copyable value; never fails.
#pragma once

#include "libmgmt/Counter.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace mgmt {
namespace snmp {

class Counter64Value {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_COUNTER64;

    tamrix::snmp::data::Value operator()(const Counter& counter) const;
};

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
