/*
 * Writes and reads the recipient question. The writer emits the recipient as member 0 and returns
 * that writer's result. The reader fills the recipient for number 0 and passes any other number,
 * with the same limit, to skipMember.
 */
#include "velocitor/RecipientRequest.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::RecipientRequest>(
    const sorvane::velocitor::RecipientRequest& value, io::OutputStream& out)
{
    return serializeMember(0, value.recipient, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::RecipientRequest>(
    sorvane::velocitor::RecipientRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.recipient, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
