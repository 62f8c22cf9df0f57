// The answer to a blacklist question. Members by number: 0 listing. A member at
// its default is left out when written, and members of other numbers are
// skipped when read; reading fails as the tagged serialisation's readers do.
#pragma once

#include "libserialize/proto/Serializer.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct BlacklistResponse {
    // 0: 0 not blacklisted, 1 for the client address, 2 for the sender.
    std::int32_t listing = 0;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::BlacklistResponse>(
    const sorvane::velocitor::BlacklistResponse& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::BlacklistResponse>(
    sorvane::velocitor::BlacklistResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
