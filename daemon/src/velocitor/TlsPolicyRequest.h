// The question which TLS policy holds for a client, sender and recipient.
// Members by number: 0 client, 1 sender, 2 recipient. A member at its default
// is left out when written, and members of other numbers are skipped when read;
// reading fails as the tagged serialisation's readers do.
#pragma once

#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libserialize/proto/Serializer.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct TlsPolicyRequest {
    // 0: the connecting client's address.
    net::IpAddress client;
    // 1: the envelope sender.
    net::EmailAddress sender;
    // 2: the envelope recipient.
    net::EmailAddress recipient;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::TlsPolicyRequest>(
    const sorvane::velocitor::TlsPolicyRequest& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::TlsPolicyRequest>(
    sorvane::velocitor::TlsPolicyRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
