// The per-recipient policy features: what the daemon does, or may do, for
// one recipient (spam classification, virus and outbreak scans, freezing,
// reports of frozen mail, spam traps, the HI scan). Given a feature or a set
// of features; produces their diagnostic texts and the spam engine's
// scan-feature set. A feature number outside the enumeration is a programming
// error: the texts fail with "invalid feature"; the conversion ignores it.
#pragma once

#include "libbase/BitFlags.h"
#include "libsdkbase/Types.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace policy {

enum Feature : int32_t {
    FEATURE_SPAM = 0,
    FEATURE_VIRUS = 1,
    FEATURE_OUTBREAK = 2,
    FEATURE_FREEZING = 3,
    FEATURE_NOC = 4,
    FEATURE_SPAMTRAP = 5,
    FEATURE_HI = 6,
};

using Features = base::BitFlags<Feature, 32>;

Features operator|(Feature a, Feature b);

// The enumerator's name, "FEATURE_SPAM" ... "FEATURE_HI".
std::string toString(Feature feature);
// "Features(FEATURE_SPAM | FEATURE_VIRUS)"; "Features()" for the empty set.
std::string toString(const Features& features);

// Spam, virus, outbreak and HI become scan features 0, 1, 2 and 4; the
// others (and any bit above the enumeration) are not passed on.
base::BitFlags<sdkbase::types::ScanFeature, 32> toScanFeatures(const Features& features);

} // namespace policy
} // namespace sorvane
} // namespace tamrix
