// The key of the per-classification statistics: the inbound service and
// the mail type. Ordered by service, then major type, then minor type;
// equivalent exactly when all fields are equal. A plain value; nothing
// fails.
#pragma once

#include "libbase/MailType.h"
#include "libnet/SocketAddress.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

struct MailTypeKey {
    // The unspecified service and the unknown type.
    MailTypeKey();
    MailTypeKey(const net::SocketAddress& service, const base::MailType& type);

    net::SocketAddress service;
    base::MailType type;
};

bool operator<(const MailTypeKey& a, const MailTypeKey& b);

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
