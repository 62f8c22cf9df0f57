// The second half of the structural fingerprint: the buckets that the
// tree's hashes filled at least as often as the average bucket (the mean,
// rounded down) and at least once. While a tree gives fewer than 256 hashes
// the mean is 0, so the code is the set of buckets hit. Nothing fails.
#pragma once

#include "libsdkbase/Fingerprint.h"
#include "libsdkbase/Histogram.h"

namespace tamrix {
namespace structure {
namespace fingerprint {

sdkbase::Fingerprint evaluate(const sdkbase::Histogram& histogram);

} // namespace fingerprint
} // namespace structure
} // namespace tamrix
