/*
 * Encodes a counter's total since creation as an SNMP Counter64 value.
 */
#include "libmgmt/snmp/Counter64Value.h"


namespace tamrix {
namespace mgmt {
namespace snmp {

namespace data = tamrix::snmp::data;

data::Value Counter64Value::operator()(const Counter& counter) const
{
    // Includes the open tick's events; drops the span.
    return data::Value::make<data::VALUE_COUNTER64>(static_cast<unsigned long>(counter.value().first));
}

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
