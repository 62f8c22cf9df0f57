// A counter's growth over its window (completed ticks only) as
// Counter32: the low 32 bits.
// Made with its window (at least one tick of the statistic). A copyable
// value; never fails.
#pragma once

#include "libbase/Timeout.h"
#include "libmgmt/Counter.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace mgmt {
namespace snmp {

class CounterDelta {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_COUNTER32;

    explicit CounterDelta(const base::Timeout& window) : m_window(window) {}

    tamrix::snmp::data::Value operator()(const Counter& counter) const;

private:
    base::Timeout m_window;
};

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
