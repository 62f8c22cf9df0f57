// The interface's enumerations against the engine's own types: mail types
// and scan features both ways, and the grade of a count. The mail-type
// conversions are the identity on the defined values; any other value is
// an assertion failure (only values the engine made are converted). Scan
// features keep the five defined bits and drop the rest.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/MailType.h"
#include "libsdk/sorvane_sdk.h"
#include "libsdkbase/Types.h"

#include <cstdint>

namespace tamrix {
namespace sdk {

using ScanFeatures = base::BitFlags<sdkbase::types::ScanFeature, 32>;

SvMajorType majorTypeFromInternal(base::mailtypes::MajorType type);
SvMinorType minorTypeFromInternal(base::mailtypes::MinorType type);
base::mailtypes::MajorType majorTypeToInternal(SvMajorType type);
base::mailtypes::MinorType minorTypeToInternal(SvMinorType type);
ScanFeatures scanFeatureToInternal(SvScanFeature features);
SvScanFeature scanFeatureFromInternal(const ScanFeatures& features);
// 2 for counts up to 15, one more for each power of 4, at most 9.
SvCounterValue counterValueFromInternal(std::uint64_t count);

} // namespace sdk
} // namespace tamrix
