/*
 * Builds the fridge statistics with all five of its counter and gauges at the shared statistics
 * tick and history length.
 */
#include "mgmt/Fridge.h"

#include "mgmt/Statistics.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

Fridge::Fridge()
    : frozen(STATISTICS_TICK, STATISTICS_HISTORY), freezeTime(STATISTICS_TICK, STATISTICS_HISTORY),
      mails(STATISTICS_TICK, STATISTICS_HISTORY), recipients(STATISTICS_TICK, STATISTICS_HISTORY),
      bytes(STATISTICS_TICK, STATISTICS_HISTORY)
{
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
