// The answer to a feature question. Members by number: 0 features. A member at
// its default is left out when written, and members of other numbers are
// skipped when read; reading fails as the tagged serialisation's readers do.
#pragma once

#include "libserialize/proto/Serializer.h"

#include <cstdint>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct FeatureResponse {
    // 0: feature numbers, one per element.
    std::vector<std::int32_t> features;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::FeatureResponse>(
    const sorvane::velocitor::FeatureResponse& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::FeatureResponse>(
    sorvane::velocitor::FeatureResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
