/*
 * Encodes when a gauge last rose as a DateAndTime: its lastChange time is turned into a UTC date,
 * then the tc encoder formats it.
 */
#include "libmgmt/snmp/GaugeLastChange.h"

#include "libbase/Timezone.h"
#include "libsnmp/tc/DateAndTimeEncoder.h"

namespace tamrix {
namespace mgmt {
namespace snmp {

namespace data = tamrix::snmp::data;
namespace tc = tamrix::snmp::tc;

data::Value GaugeLastChange::operator()(const Gauge& gauge) const
{
    return tc::DateAndTimeEncoder()(gauge.lastChange().toDateTime(base::Timezone(base::Timezone::UTC)));
}

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
