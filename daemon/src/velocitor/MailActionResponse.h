// The answer to a mail-action question. Members by number: 0 actions. A member
// at its default is left out when written, and members of other numbers are
// skipped when read; reading fails as the tagged serialisation's readers do.
#pragma once

#include "libserialize/proto/Serializer.h"
#include "velocitor/MailAction.h"

#include <cstdint>
#include <vector>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct MailActionResponse {
    // 0: the mail actions in their order.
    std::vector<MailAction> actions;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::MailActionResponse>(
    const sorvane::velocitor::MailActionResponse& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::MailActionResponse>(
    sorvane::velocitor::MailActionResponse& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
