// The question for the mail actions of one recipient of a classified mail; the
// mail type (a nested record) is always written, also when both its numbers are
// 0. Members by number: 0 client, 1 sender, 2 recipient, 3 mailType, 4
// afterFreezing. A member at its default is left out when written, and members
// of other numbers are skipped when read; reading fails as the tagged
// serialisation's readers do.
#pragma once

#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libserialize/proto/Serializer.h"
#include "velocitor/MailType.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace velocitor {

struct MailActionRequest {
    // 0: the connecting client's address.
    net::IpAddress client;
    // 1: the envelope sender.
    net::EmailAddress sender;
    // 2: the envelope recipient.
    net::EmailAddress recipient;
    // 3: the mail's classification.
    MailType mailType;
    // 4: 1 for a mail reprocessed after freezing, else 0.
    std::int32_t afterFreezing = 0;
};

} // namespace velocitor
} // namespace sorvane

namespace serialize {
namespace proto {

template <>
std::uint64_t serializeStruct<sorvane::velocitor::MailActionRequest>(
    const sorvane::velocitor::MailActionRequest& value, io::OutputStream& out);
template <>
std::uint64_t deserializeMember<sorvane::velocitor::MailActionRequest>(
    sorvane::velocitor::MailActionRequest& value, std::uint8_t number, io::InputStream& in, std::uint64_t limit);

} // namespace proto
} // namespace serialize
} // namespace tamrix
