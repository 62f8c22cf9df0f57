/*
 * Writes and reads one mail action. The writer returns the sum of what the writers of type (member
 * 0) and parameter (member 1) return. The reader fills whichever field a member number names and
 * passes the limit on unchanged.
 */
#include "velocitor/MailAction.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::MailAction>(
    const sorvane::velocitor::MailAction& value, io::OutputStream& out)
{
    return serializeMember(0, value.type, out) +
           serializeMember(1, value.parameter, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::MailAction>(
    sorvane::velocitor::MailAction& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.type, in, limit);
    case 1:
        return deserializeValue(value.parameter, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
