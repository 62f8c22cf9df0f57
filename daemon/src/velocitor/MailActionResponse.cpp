/*
 * Writes and reads the mail-action answer, where member 0 is the whole list of actions and each
 * element is a MailAction record. An empty list is the default and is left out when written, so a
 * reply without member 0 means no actions.
 */
#include "velocitor/MailActionResponse.h"

namespace tamrix {
namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::MailActionResponse>(
    const sorvane::velocitor::MailActionResponse& value, io::OutputStream& out)
{
    return serializeMember(0, value.actions, out);
}

template <>
std::uint64_t deserializeMember<sorvane::velocitor::MailActionResponse>(
    sorvane::velocitor::MailActionResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit)
{
    switch (number) {
    case 0:
        return deserializeValue(value.actions, in, limit);
    default:
        return skipMember(in, limit);
    }
}

} // namespace proto
} // namespace serialize
} // namespace tamrix
