/*
 * Maps features to their enumerator names and to the spam engine's scan features, using a name
 * table indexed by the feature's numeric value. The set text walks the set in ascending bit order
 * and reuses the single-feature text, so a stray bit makes it fail too.
 */
#include "policy/Feature.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace sorvane {
namespace policy {

namespace {

const char* const FEATURE_NAMES[] = {
    "FEATURE_SPAM", "FEATURE_VIRUS", "FEATURE_OUTBREAK", "FEATURE_FREEZING",
    "FEATURE_NOC",  "FEATURE_SPAMTRAP", "FEATURE_HI",
};

// Seven entries, so the valid values are 0 to 6.
const unsigned int NUMBER_OF_FEATURES = sizeof(FEATURE_NAMES) / sizeof(FEATURE_NAMES[0]);

} // namespace

Features operator|(Feature a, Feature b)
{
    Features result(a);
    result.set(b);
    return result;
}

std::string toString(Feature feature)
{
    const int value = static_cast<int>(feature);
    // Catches -1 and 7 alike; the sign is checked first so the unsigned comparison sees only
    // non-negative values.
    if (value < 0 || static_cast<unsigned int>(value) >= NUMBER_OF_FEATURES)
        TAMRIX_FAIL("invalid feature");
    return FEATURE_NAMES[value];
}

std::string toString(const Features& features)
{
    std::string text = "Features(";
    bool first = true;
    for (Feature feature : features) {
        if (!first)
            text += " | ";
        text += toString(feature);
        first = false;
    }
    text += ")";
    return text;
}

base::BitFlags<sdkbase::types::ScanFeature, 32> toScanFeatures(const Features& features)
{
    base::BitFlags<sdkbase::types::ScanFeature, 32> scan;
    // Only four features have a scan counterpart; bits beyond them are never read.
    if (features.isSet(FEATURE_SPAM))
        scan.set(sdkbase::types::SCAN_FEATURE_SPAM);
    if (features.isSet(FEATURE_VIRUS))
        scan.set(sdkbase::types::SCAN_FEATURE_VIRUS);
    if (features.isSet(FEATURE_OUTBREAK))
        scan.set(sdkbase::types::SCAN_FEATURE_OUTBREAK);
    if (features.isSet(FEATURE_HI))
        scan.set(sdkbase::types::SCAN_FEATURE_HI);
    return scan;
}

} // namespace policy
} // namespace sorvane
} // namespace tamrix
