/*
 * Implements the service record: the locked entry and the connection count are both found by the
 * record's fixed address in the variable that its direction selects.
 */
#include "mgmt/ServiceRecord.h"

#include "libdebug/Assert.h"
#include "mgmt/Variables.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

namespace {

// Any direction other than DIRECTION_IN selects the outbound variable.
const tamrix::mgmt::Variable<ServiceMapValue>& serviceVariable(Direction direction)
{
    return direction == DIRECTION_IN ? VAR_SERVICE_IN : VAR_SERVICE_OUT;
}

} // namespace

ServiceRecord::ServiceRecord(tamrix::mgmt::Monitor& monitor, const net::SocketAddress& address,
                             Direction direction)
    : Record(monitor), m_address(address), m_direction(direction)
{
}

ServiceRecord::~ServiceRecord() = default;

base::SharedPtr<ServiceInfo> ServiceRecord::info() const
{
    // Creates the entry on first use; the returned pointer keeps the variable locked.
    return entry(serviceVariable(m_direction), m_address);
}

uint64_t ServiceRecord::connections() const
{
    const tamrix::mgmt::Variable<ServiceMapValue>& variable = serviceVariable(m_direction);
    // Read only: a variable that was never used shows its default (empty).
    const base::SharedPtr<const ServiceMapValue> services = read(variable);
    // An exact lookup, with no fallback to the unspecified address as in the module's service
    // maps.
    const ServiceMapValue::Entries::const_iterator found = services->entries().find(m_address);
    if (found == services->entries().end())
        TAMRIX_FAIL("no statistics entry for service %s", m_address.toString().c_str());
    return found->second.connections.value();
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
