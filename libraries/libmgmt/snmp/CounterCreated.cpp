/*
 * Encodes a counter's creation time as an SNMP DateAndTime octet string.
 */
#include "libmgmt/snmp/CounterCreated.h"

#include "libbase/Timezone.h"
#include "libsnmp/tc/DateAndTimeEncoder.h"

namespace tamrix {
namespace mgmt {
namespace snmp {

namespace data = tamrix::snmp::data;
namespace tc = tamrix::snmp::tc;

data::Value CounterCreated::operator()(const Counter& counter) const
{
    // Converts in UTC, so the value does not depend on the local zone.
    return tc::DateAndTimeEncoder()(counter.created().toDateTime(base::Timezone(base::Timezone::UTC)));
}

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
