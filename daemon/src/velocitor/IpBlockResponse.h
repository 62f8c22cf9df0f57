// The answer to a blocked-address question. Members by number: 0 blocked, 1
// reason. A member at its default is left out when written, and members of
// other numbers are skipped when read; reading fails as the tagged
// serialisation's readers do.
#pragma once

#include "libserialize/proto/Serializer.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct IpBlockResponse {
    // 0: the client address is blocked.
    bool blocked = false;
    // 1: the text given as the reason.
    std::string reason;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::IpBlockResponse>(
    const sorvane::velocitor::IpBlockResponse& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::IpBlockResponse>(
    sorvane::velocitor::IpBlockResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
