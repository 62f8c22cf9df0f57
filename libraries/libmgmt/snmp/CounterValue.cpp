/*
 * Encodes a counter's 64-bit total as Counter32; the cast keeps only the low bits, so large totals
 * wrap.
 */
#include "libmgmt/snmp/CounterValue.h"


namespace tamrix {
namespace mgmt {
namespace snmp {

namespace data = tamrix::snmp::data;

data::Value CounterValue::operator()(const Counter& counter) const
{
    return data::Value::make<data::VALUE_COUNTER32>(static_cast<unsigned int>(counter.value().first));
}

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
