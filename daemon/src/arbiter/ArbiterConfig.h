// The arbiter's settings: whether a failed scan is answered as a temporary
// error, the freezing times (rest before reprocessing, longest time since
// receipt by day and by night, the daytime window), the refused-recipient
// count that makes a mail frozen (0: never), the no-filter settings, and
// the copies that the configuration's completion makes (freezing switch,
// host name, standard-header repair, statistics, XFORWARD and XCLIENT on
// delivery). A plain record with its defaults; durations in seconds.
#pragma once

#include "libbase/TimeOfDay.h"
#include "libbase/Timeout.h"
#include "libsdkpp/NofilterConfig.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace arbiter {

struct ArbiterConfig {
    static constexpr bool DEFAULT_REJECT_ON_ERROR = true;
    static const base::Timeout DEFAULT_FREEZETIME;         // 30 s
    static const base::Timeout DEFAULT_MAX_FREEZETIME;       // 1200 s
    static const base::Timeout DEFAULT_MAX_FREEZETIME_NIGHT; // 7200 s
    // The default window runs across midnight: the night is 02:30 to 07:00.
    static const base::TimeOfDay DEFAULT_DAYTIME_START; // 07:00
    static const base::TimeOfDay DEFAULT_DAYTIME_END;   // 02:30

    ArbiterConfig();

    bool tempfailOnScanError;
    bool freezingEnabled;
    base::Timeout freezeTime;
    base::Timeout maxFreezeTime;
    base::Timeout maxFreezeTimeNight;
    base::TimeOfDay daytimeStart;
    base::TimeOfDay daytimeEnd;
    std::uint32_t invalidRecipientLimit;
    sdkpp::NofilterConfig nofilter;
    std::string heloHostname;
    bool addStandardHeaders;
    bool snmpEnabled;
    bool autoXforward;
    bool autoXclient;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
