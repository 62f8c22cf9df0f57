/*
 * Builds the serviceIn and serviceOut columns over a map entry keyed by the service's socket
 * address. Getters for the key, the info, its error counter and its connection gauge are composed
 * once and reused.
 */
#include "snmp/Service.h"

#include "libbase/Function.h"
#include "libmgmt/snmp/CounterCreated.h"
#include "libmgmt/snmp/CounterLastChange.h"
#include "libmgmt/snmp/CounterValue.h"
#include "libmgmt/snmp/GaugeLastChange.h"
#include "libmgmt/snmp/GaugeValue.h"
#include "libsnmp/tc/InetAddressEncoder.h"
#include "libsnmp/tc/InetAddressTypeEncoder.h"
#include "libsnmp/tc/InetPortEncoder.h"
#include "snmp/ServiceProtocolEncoder.h"
#include "snmp/ColumnRuns.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

Service::Service()
{
    using Entry = std::pair<const net::SocketAddress, mgmt::ServiceInfo>;
    namespace ms = tamrix::mgmt::snmp;
    const base::Function<const net::SocketAddress&(const Entry&)> key = base::make_function(&Entry::first);
    const base::Function<const mgmt::ServiceInfo&(const Entry&)> info = base::make_function(&Entry::second);
    const base::Function<const tamrix::mgmt::Counter&(const Entry&)> errors =
        base::make_function(&mgmt::ServiceInfo::errors) * info;
    const base::Function<const tamrix::mgmt::Gauge&(const Entry&)> connections =
        base::make_function(&mgmt::ServiceInfo::connections) * info;

    // The map key itself is the address, so the three address columns read it directly.
    add(tamrix::snmp::tc::InetAddressTypeEncoder(), key);
    add(tamrix::snmp::tc::InetAddressEncoder(), key);
    add(tamrix::snmp::tc::InetPortEncoder(), key);
    // The errors counter's creation time is what publishes as the entry's creation.
    add(ms::CounterCreated(), errors);
    add(ServiceProtocolEncoder(), base::make_function(&mgmt::ServiceInfo::protocol) * info);
    // Connections: the current value, the four gauge-window means, then GaugeLastChange.
    add(ms::GaugeValue(), connections);
    addAverages(*this, connections);
    add(ms::GaugeLastChange(), connections);
    // Errors: the total, the five counter-window increases, then the last change.
    add(ms::CounterValue(), errors);
    addDeltas(*this, errors);
    add(ms::CounterLastChange(), errors);
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
