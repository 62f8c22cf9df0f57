/*
 * Writes and reads a blocked-address answer: the verdict under number 0 and the reason under
 * number 1, with any other number skipped when read.
 */
#include "velocitor/IpBlockResponse.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::IpBlockResponse>(
    const sorvane::velocitor::IpBlockResponse& value, io::OutputStream& out)
{
    // The return value is the sum of what the two member writes report, with the verdict written
    // before the reason.
    return serializeMember(0, value.blocked, out) +
           serializeMember(1, value.reason, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::IpBlockResponse>(
    sorvane::velocitor::IpBlockResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.blocked, in, limit);
    case 1:
        return deserializeValue(value.reason, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
