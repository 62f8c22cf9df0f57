// The record of one network service: a listening address of the inbound
// SMTP server (direction in) or a relay the outbound side delivers to
// (direction out). Given the Monitor, the address and the direction, both
// fixed; produces the locked entry of the service in "serviceIn" or
// "serviceOut" (created when missing; it outlives the record, so several
// records of one address share it) and the number of connections open on
// it. connections() on an address without an entry is an assertion
// failure; a variable without a default fails with base::UndefinedVariable.
#pragma once

#include "libbase/SharedPtr.h"
#include "libmgmt/Monitor.h"
#include "libnet/SocketAddress.h"
#include "mgmt/Direction.h"
#include "mgmt/Record.h"
#include "mgmt/ServiceInfo.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace mgmt {

class ServiceRecord : public Record {
public:
    ServiceRecord(tamrix::mgmt::Monitor& monitor, const net::SocketAddress& address, Direction direction);
    ~ServiceRecord() override;

    const net::SocketAddress& address() const { return m_address; }
    Direction direction() const { return m_direction; }

    base::SharedPtr<ServiceInfo> info() const;
    // The current value of the service's connections gauge.
    uint64_t connections() const;

private:
    const net::SocketAddress m_address;
    const Direction m_direction;
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
