/*
 * Encodes a counter's growth over m_window as an SNMP Counter64 value.
 */
#include "libmgmt/snmp/Counter64Delta.h"


namespace tamrix {
namespace mgmt {
namespace snmp {

namespace data = tamrix::snmp::data;

data::Value Counter64Delta::operator()(const Counter& counter) const
{
    // Drops the covered span.
    return data::Value::make<data::VALUE_COUNTER64>(static_cast<unsigned long>(counter.delta(m_window).first));
}

} // namespace snmp
} // namespace mgmt
} // namespace tamrix
