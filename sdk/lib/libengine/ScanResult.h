// One finding of a scan: the features it belongs to, the part it concerns
// (a MIME id, empty for the whole mail), the mail type found, where the
// finding comes from (the reason id), a counter and a text that go with it,
// and whether it is certain enough to be taught to the classification
// database. A plain copyable value; the constructor sets the defaults.
#pragma once

#include "libbase/BitFlags.h"
#include "libbase/MailType.h"
#include "libsdkbase/Types.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace engine {

class ScanResult {
public:
    ScanResult();

    base::BitFlags<sdkbase::types::ScanFeature, 32> features;
    std::string mimeId;
    base::MailType type;
    std::int32_t reasonId;
    std::uint64_t counter;
    std::string detail;
    bool certified;
};

} // namespace engine
} // namespace tamrix
