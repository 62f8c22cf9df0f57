// The row of one open SMTP connection, inbound or outbound: the peer, the
// protocol variant (EHLO, TLS, AUTH bits), where the dialogue stands, the
// HELO name and the traffic of the connection. The latest lastChange() of
// bytes, commands and errors is the connection's last activity. A plain
// copyable structure; its counters run at the daemon's statistics
// resolution. Used only under the lock of the variable that holds it.
#pragma once

#include "libbase/BitFlags.h"
#include "libmgmt/Counter.h"
#include "libnet/SocketAddress.h"
#include "libsmtp/ProtocolVariant.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace mgmt {

struct SmtpConnectionInfo {
    SmtpConnectionInfo();

    net::SocketAddress peer;
    base::BitFlags<smtp::ProtocolVariantFlags, 32> flags;
    // The SMTP protocol state: 0 connected, 1 greeted, 2 sender given,
    // 3 recipients given, 4 receiving the message.
    uint32_t state;
    std::string helo;
    tamrix::mgmt::Counter mails;
    tamrix::mgmt::Counter recipients;
    tamrix::mgmt::Counter bytes;
    tamrix::mgmt::Counter commands;
    tamrix::mgmt::Counter errors;
};

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
