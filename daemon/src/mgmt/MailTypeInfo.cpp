/*
 * Sets the three counters of one classification's statistics to the daemon-wide tick and history
 * length.
 */
#include "mgmt/MailTypeInfo.h"

#include "mgmt/Statistics.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

MailTypeInfo::MailTypeInfo()
    : mails(STATISTICS_TICK, STATISTICS_HISTORY), recipients(STATISTICS_TICK, STATISTICS_HISTORY),
      bytes(STATISTICS_TICK, STATISTICS_HISTORY)
{
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
