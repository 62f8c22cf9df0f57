// A gauge's integer mean over its window as Unsigned32 (sent as
// Gauge32), held at 4294967295 rather than wrapped.
// Made with its window (at least one tick of the statistic). A copyable
// value; never fails.
#pragma once

#include "libbase/Timeout.h"
#include "libmgmt/Gauge.h"
#include "libsnmp/data/Value.h"

namespace tamrix {
namespace mgmt {
namespace snmp {

class GaugeAverage {
public:
    static constexpr tamrix::snmp::data::ValueType TYPE = tamrix::snmp::data::VALUE_UNSIGNED32;

    explicit GaugeAverage(const base::Timeout& window) : m_window(window) {}

    tamrix::snmp::data::Value operator()(const Gauge& gauge) const;

private:
    base::Timeout m_window;
};

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
