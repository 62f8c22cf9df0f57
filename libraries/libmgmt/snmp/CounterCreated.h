// A counter's creation time as an 11-octet DateAndTime in UTC.
// A copyable value; never fails.
#pragma once

#include "libmgmt/Counter.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace mgmt {
namespace snmp {

class CounterCreated {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_OCTET_STRING;

    tamrix::snmp::data::Value operator()(const Counter& counter) const;
};

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
