// The question whether a recipient is valid. Members by number: 0 recipient. A
// member at its default is left out when written, and members of other numbers
// are skipped when read; reading fails as the tagged serialisation's readers
// do.
#pragma once

#include "libnet/EmailAddress.h"
#include "libserialize/proto/Serializer.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct RecipientRequest {
    // 0: the recipient to validate.
    net::EmailAddress recipient;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::RecipientRequest>(
    const sorvane::velocitor::RecipientRequest& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::RecipientRequest>(
    sorvane::velocitor::RecipientRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
