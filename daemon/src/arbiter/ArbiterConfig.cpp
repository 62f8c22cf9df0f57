/*
 * Defines the default freezing times and daytime window, and gives a new configuration those
 * defaults. Freezing, standard-header repair, statistics and automatic XFORWARD and XCLIENT start
 * switched off, and scan failures start as temporary errors.
 */
#include "arbiter/ArbiterConfig.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

const base::Timeout ArbiterConfig::DEFAULT_FREEZETIME(30.0);
const base::Timeout ArbiterConfig::DEFAULT_MAX_FREEZETIME(1200.0);
const base::Timeout ArbiterConfig::DEFAULT_MAX_FREEZETIME_NIGHT(7200.0);
const base::TimeOfDay ArbiterConfig::DEFAULT_DAYTIME_START(7, 0);
const base::TimeOfDay ArbiterConfig::DEFAULT_DAYTIME_END(2, 30);

// heloHostname and the no-filter settings are not listed, so they take their types' own defaults.
ArbiterConfig::ArbiterConfig()
    : tempfailOnScanError(DEFAULT_REJECT_ON_ERROR),
      freezingEnabled(false),
      freezeTime(DEFAULT_FREEZETIME),
      maxFreezeTime(DEFAULT_MAX_FREEZETIME),
      maxFreezeTimeNight(DEFAULT_MAX_FREEZETIME_NIGHT),
      daytimeStart(DEFAULT_DAYTIME_START),
      daytimeEnd(DEFAULT_DAYTIME_END),
      invalidRecipientLimit(0),
      addStandardHeaders(false),
      snmpEnabled(false),
      autoXforward(false),
      autoXclient(false)
{
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
