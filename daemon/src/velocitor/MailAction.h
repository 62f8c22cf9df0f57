// The wire form of one mail action in a mail-action answer; the meaning of its
// kind and parameter is given where the answer is converted. Members by number:
// 0 type, 1 parameter. A member at its default is left out when written, and
// members of other numbers are skipped when read; reading fails as the tagged
// serialisation's readers do.
#pragma once

#include "libserialize/proto/Serializer.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct MailAction {
    // 0: 0 AddHeader, 1 RemoveHeader, 2 RewriteSubject, 3 Deliver, 4 Delete,
    // 5 Reject, 6 Forward, 7 SetServer, 8 SubstituteType, 9 CopyTo, 10 CopyMail.
    std::int32_t type = 0;
    // 1: the action's parameter, empty for kinds without one.
    std::string parameter;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::MailAction>(
    const sorvane::velocitor::MailAction& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::MailAction>(
    sorvane::velocitor::MailAction& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
