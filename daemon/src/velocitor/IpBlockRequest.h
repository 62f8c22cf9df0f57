// The question whether a client address is blocked. Members by number: 0
// address. A member at its default is left out when written, and members of
// other numbers are skipped when read; reading fails as the tagged
// serialisation's readers do.
#pragma once

#include "libnet/IpAddress.h"
#include "libserialize/proto/Serializer.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct IpBlockRequest {
    // 0: the connecting client's address.
    net::IpAddress address;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::IpBlockRequest>(
    const sorvane::velocitor::IpBlockRequest& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::IpBlockRequest>(
    sorvane::velocitor::IpBlockRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
