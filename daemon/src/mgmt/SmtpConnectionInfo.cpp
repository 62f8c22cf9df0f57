#include "mgmt/SmtpConnectionInfo.h"

#include "mgmt/Statistics.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

// Starts a connection row at state 0 (connected) with an empty peer, flags and HELO name, and
// every counter at the daemon-wide tick and history.
SmtpConnectionInfo::SmtpConnectionInfo()
    : peer(), flags(), state(0), helo(), mails(STATISTICS_TICK, STATISTICS_HISTORY),
      recipients(STATISTICS_TICK, STATISTICS_HISTORY), bytes(STATISTICS_TICK, STATISTICS_HISTORY),
      commands(STATISTICS_TICK, STATISTICS_HISTORY), errors(STATISTICS_TICK, STATISTICS_HISTORY)
{
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
