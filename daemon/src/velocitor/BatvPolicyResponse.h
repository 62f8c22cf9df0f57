// The answer to a BATV policy question. Members by number: 0 policy. A member
// at its default is left out when written, and members of other numbers are
// skipped when read; reading fails as the tagged serialisation's readers do.
#pragma once

#include "libserialize/proto/Serializer.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct BatvPolicyResponse {
    // 0: the BATV policy: 0 optional, 1 enforced.
    std::int32_t policy = 0;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::BatvPolicyResponse>(
    const sorvane::velocitor::BatvPolicyResponse& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::BatvPolicyResponse>(
    sorvane::velocitor::BatvPolicyResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
