/*
 * Encodes a counter's windowed growth as SNMP Counter32.
 */
#include "libmgmt/snmp/CounterDelta.h"


namespace tamrix {
namespace mgmt {
namespace snmp {

namespace data = tamrix::snmp::data;

data::Value CounterDelta::operator()(const Counter& counter) const
{
    // The cast to unsigned int truncates the growth; the span is dropped.
    return data::Value::make<data::VALUE_COUNTER32>(static_cast<unsigned int>(counter.delta(m_window).first));
}

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
