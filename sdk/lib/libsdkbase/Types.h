// The spam engine's small shared enumerations, used by the engine and by the
// daemon alike. Given nothing; produces the scan-feature bit numbers (for
// base::BitFlags<ScanFeature, 32> sets) and the reasons for which a mail is
// frozen. Plain values: nothing here fails.
#pragma once

#include <cstdint>

namespace tamrix {
namespace sdkbase {
namespace types {

// Bit numbers of the features a scan applies for one recipient.
enum ScanFeature : int32_t {
    SCAN_FEATURE_SPAM = 0,
    SCAN_FEATURE_VIRUS = 1,
    SCAN_FEATURE_OUTBREAK = 2,
    SCAN_FEATURE_FREEZING = 3,
    SCAN_FEATURE_HI = 4,
};

// Why a mail was frozen.
enum FreezingReason : int32_t {
    FREEZING_REASON_UNKNOWN = 0,
    FREEZING_REASON_SIM_COUNT = 1,
    FREEZING_REASON_LINK_COUNT = 2,
    FREEZING_REASON_STRUCTURE_COUNT = 3,
    FREEZING_REASON_SIM_BLOCK = 4,
    FREEZING_REASON_LINK_BLOCK = 5,
    FREEZING_REASON_STRUCTURE_BLOCK = 6,
    FREEZING_REASON_SENDER_MISMATCH = 7,
    FREEZING_REASON_IP_BLOCK = 8,
    FREEZING_REASON_INVALID_RCPT = 9,
    FREEZING_REASON_SPAMTRAP = 10,
};

} // namespace types
} // namespace sdkbase
} // namespace tamrix
