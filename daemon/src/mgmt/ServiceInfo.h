// The statistics of one network service in one direction: its protocol,
// the connections open on it and the errors seen on it. A plain copyable
// structure; its counters run at the daemon's statistics resolution. Used
// only under the lock of the variable that holds it.
#pragma once

#include "libmgmt/Counter.h"
#include "libmgmt/Gauge.h"
#include "mgmt/ServiceProtocol.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

struct ServiceInfo {
    ServiceInfo();

    ServiceProtocol protocol;
    // Counting socket wrappers alive for the service.
    tamrix::mgmt::Gauge connections;
    tamrix::mgmt::Counter errors;
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
