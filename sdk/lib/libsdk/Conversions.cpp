/*
 * Converts between the public enumerations and the engine's own mail types, scan features and
 * counter grades. Mail types pass through unchanged once a range check has passed; a value beyond
 * the last defined one is an assertion failure. Scan features are copied bit by bit over the
 * public positions, and counts become grades on a base-4 logarithmic scale.
 */
#include "libsdk/Conversions.h"

#include "libdebug/Assert.h"

#include <cmath>

namespace tamrix {
namespace sdk {

namespace {

// Bits at and above this position have no public meaning, so they are dropped in both directions.
constexpr unsigned int PUBLIC_FEATURE_BITS = 5;
constexpr std::uint32_t LAST_MAJOR_TYPE = 5;
constexpr std::uint32_t LAST_MINOR_TYPE = 24;

} // namespace

SvMajorType majorTypeFromInternal(base::mailtypes::MajorType type)
{
    if (type > LAST_MAJOR_TYPE)
        TAMRIX_FAIL("invalid major type");
    return static_cast<SvMajorType>(type);
}

SvMinorType minorTypeFromInternal(base::mailtypes::MinorType type)
{
    if (type > LAST_MINOR_TYPE)
        TAMRIX_FAIL("invalid minor type");
    return static_cast<SvMinorType>(type);
}

base::mailtypes::MajorType majorTypeToInternal(SvMajorType type)
{
    if (static_cast<std::uint32_t>(type) > LAST_MAJOR_TYPE)
        TAMRIX_FAIL("unexpected major mail type");
    return static_cast<base::mailtypes::MajorType>(type);
}

base::mailtypes::MinorType minorTypeToInternal(SvMinorType type)
{
    if (static_cast<std::uint32_t>(type) > LAST_MINOR_TYPE)
        TAMRIX_FAIL("unexpected minor mail type");
    return static_cast<base::mailtypes::MinorType>(type);
}

ScanFeatures scanFeatureToInternal(SvScanFeature features)
{
    ScanFeatures internal;
    for (unsigned int bit = 0; bit < PUBLIC_FEATURE_BITS; ++bit) {
        if (features & (1u << bit))
            internal.set(static_cast<sdkbase::types::ScanFeature>(bit));
    }
    return internal;
}

SvScanFeature scanFeatureFromInternal(const ScanFeatures& features)
{
    SvScanFeature bits = 0;
    for (unsigned int bit = 0; bit < PUBLIC_FEATURE_BITS; ++bit) {
        if (features.isSet(static_cast<sdkbase::types::ScanFeature>(bit)))
            bits |= 1u << bit;
    }
    return bits;
}

SvCounterValue counterValueFromInternal(std::uint64_t count)
{
    constexpr double LN_4 = 1.3862943611198906;
    // Zero has no logarithm, so it takes the lowest grade directly.
    if (count == 0)
        return 2;
    // In double precision on purpose: the grades at the powers of 4 are
    // the ones the hosts already see.
    const auto k = static_cast<std::int64_t>(std::log(static_cast<double>(count)) / LN_4);
    // k is the truncated base-4 logarithm, so counts below 16 give k under 2 and grade 2. A count
    // of 100 gives 3.32, so k is 3 and the grade is 4. At 70000, where k is 8, and above, the
    // grade caps at 9.
    if (k < 2)
        return 2;
    if (k + 1 > 9)
        return 9;
    return static_cast<SvCounterValue>(k + 1);
}

} // namespace sdk
} // namespace tamrix
