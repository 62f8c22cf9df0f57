// The key of the SMTP error statistics: the inbound service, the error's
// text (the upper-case command verb, or empty) and the reason. Ordered by
// service, then text byte by byte (a prefix first), then reason; equivalent
// exactly when all fields are equal. A plain value; nothing fails.
#pragma once

#include "libnet/SocketAddress.h"
#include "mgmt/SmtpErrorReason.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace mgmt {

struct SmtpErrorKey {
    SmtpErrorKey();
    SmtpErrorKey(const net::SocketAddress& service, const std::string& text, SmtpErrorReason reason);

    net::SocketAddress service;
    std::string text;
    SmtpErrorReason reason;
};

bool operator<(const SmtpErrorKey& a, const SmtpErrorKey& b);

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
