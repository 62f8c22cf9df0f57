/*
 * Writes and reads the recipient answer, with valid as member 0. A false flag is left out when
 * written, so a reply with no member 0 is read as invalid: valid keeps its false default.
 */
#include "velocitor/RecipientResponse.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::RecipientResponse>(
    const sorvane::velocitor::RecipientResponse& value, io::OutputStream& out)
{
    return serializeMember(0, value.valid, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::RecipientResponse>(
    sorvane::velocitor::RecipientResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.valid, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
