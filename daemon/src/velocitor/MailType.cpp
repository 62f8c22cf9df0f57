/*
 * Writes and reads the mail type nested in a mail-action question, with major as member 0 and
 * minor as member 1. The writer returns the sum of both members' results. Example: Clean with no
 * minor type, (0, 0), writes neither member, which leaves an empty nested record.
 */
#include "velocitor/MailType.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::MailType>(
    const sorvane::velocitor::MailType& value, io::OutputStream& out)
{
    return serializeMember(0, value.major, out) +
           serializeMember(1, value.minor, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::MailType>(
    sorvane::velocitor::MailType& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.major, in, limit);
    case 1:
        return deserializeValue(value.minor, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
