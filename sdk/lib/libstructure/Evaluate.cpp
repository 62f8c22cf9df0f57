#include "libstructure/Evaluate.h"

namespace tamrix {
namespace structure {
namespace fingerprint {

sdkbase::Fingerprint evaluate(const sdkbase::Histogram& histogram)
{
    return histogram.fingerprint(histogram.mean());
}

} // namespace fingerprint
} // namespace structure
} // namespace tamrix
