/*
 * Builds a service's statistics with SMTP as protocol and both counters at the daemon-wide tick
 * and history.
 */
#include "mgmt/ServiceInfo.h"

#include "mgmt/Statistics.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

ServiceInfo::ServiceInfo()
    : protocol(PROTOCOL_SMTP), connections(STATISTICS_TICK, STATISTICS_HISTORY),
      errors(STATISTICS_TICK, STATISTICS_HISTORY)
{
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
