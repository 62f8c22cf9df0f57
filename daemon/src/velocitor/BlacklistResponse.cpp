/*
 * Writes and reads a BlacklistResponse in the tagged serialisation, with the listing code as
 * member 0.
 */
#include "velocitor/BlacklistResponse.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::BlacklistResponse>(
    const sorvane::velocitor::BlacklistResponse& value, io::OutputStream& out)
{
    // The byte count serializeMember returns is the struct's total.
    return serializeMember(0, value.listing, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::BlacklistResponse>(
    sorvane::velocitor::BlacklistResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.listing, in, limit);
    default:
        // Any other member number is skipped, so an answer with added members still reads.
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
