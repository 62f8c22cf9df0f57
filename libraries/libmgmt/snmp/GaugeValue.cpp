/*
 * Encodes a gauge's current reading as Unsigned32 through toGauge32, which caps it at 4294967295
 * instead of wrapping.
 */
#include "libmgmt/snmp/GaugeValue.h"

#include "libmgmt/snmp/Gauge32.h"

namespace tamrix {
namespace mgmt {
namespace snmp {

namespace data = tamrix::snmp::data;

data::Value GaugeValue::operator()(const Gauge& gauge) const
{
    return data::Value::make<data::VALUE_UNSIGNED32>(toGauge32(gauge.value()));
}

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
