// The wire form of a mail type inside a mail-action question. Its major numbers
// differ from base::MailType's; its minor numbers are the same. Members by
// number: 0 major, 1 minor. A member at its default is left out when written,
// and members of other numbers are skipped when read; reading fails as the
// tagged serialisation's readers do.
#pragma once

#include "libserialize/proto/Serializer.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct MailType {
    // 0: 0 Clean, 1 Spam, 2 Bulk, 3 Dangerous.
    std::int32_t major = 0;
    // 1: 0 no minor type, 1 Clean.Empty up to 11 Dangerous.VirusOutbreak.
    std::int32_t minor = 0;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::MailType>(
    const sorvane::velocitor::MailType& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::MailType>(
    sorvane::velocitor::MailType& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
