// The time of a counter's last increment (its creation until then) as
// an 11-octet DateAndTime in UTC.
// A copyable value; never fails.
#pragma once

#include "libmgmt/Counter.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace mgmt {
namespace snmp {

class CounterLastChange {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_OCTET_STRING;

    tamrix::snmp::data::Value operator()(const Counter& counter) const;
};

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
