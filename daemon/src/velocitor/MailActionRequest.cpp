/*
 * Writes and reads the mail-action question. The writer returns the summed results of the five
 * member writers, numbers 0 to 4. The reader maps each number to its field. Number 3 hands the
 * nested mail type to MailType's own reader, which fills major and minor.
 */
#include "velocitor/MailActionRequest.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::MailActionRequest>(
    const sorvane::velocitor::MailActionRequest& value, io::OutputStream& out)
{
    return serializeMember(0, value.client, out) +
           serializeMember(1, value.sender, out) +
           serializeMember(2, value.recipient, out) +
           serializeMember(3, value.mailType, out) +
           serializeMember(4, value.afterFreezing, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::MailActionRequest>(
    sorvane::velocitor::MailActionRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.client, in, limit);
    case 1:
        return deserializeValue(value.sender, in, limit);
    case 2:
        return deserializeValue(value.recipient, in, limit);
    case 3:
        return deserializeValue(value.mailType, in, limit);
    case 4:
        // afterFreezing is read as a plain int32; nothing here keeps it to 0 or 1.
        return deserializeValue(value.afterFreezing, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
