/*
 * Writes and reads a BlacklistRequest in the tagged serialisation, with client as member 0, sender
 * as 1 and recipient as 2.
 */
#include "velocitor/BlacklistRequest.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::BlacklistRequest>(
    const sorvane::velocitor::BlacklistRequest& value, io::OutputStream& out)
{
    // Members are written in number order, and their byte counts are summed into the total
    // returned.
    return serializeMember(0, value.client, out) +
           serializeMember(1, value.sender, out) +
           serializeMember(2, value.recipient, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::BlacklistRequest>(
    sorvane::velocitor::BlacklistRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    // Each call reads the one member its number picks. Unknown numbers are skipped rather than
    // refused, so a request with added members still reads.
    switch (number) {
    case 0:
        return deserializeValue(value.client, in, limit);
    case 1:
        return deserializeValue(value.sender, in, limit);
    case 2:
        return deserializeValue(value.recipient, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
