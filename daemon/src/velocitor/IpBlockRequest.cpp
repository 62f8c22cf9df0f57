/*
 * Writes a blocked-address question as the client address under number 0. When reading, it fills
 * the address for number 0 and skips any other number it meets.
 */
#include "velocitor/IpBlockRequest.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::IpBlockRequest>(
    const sorvane::velocitor::IpBlockRequest& value, io::OutputStream& out)
{
    return serializeMember(0, value.address, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::IpBlockRequest>(
    sorvane::velocitor::IpBlockRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.address, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
