// The columns of smtpConnectionIn and smtpConnectionOut, one row per open
// connection: the connection's local address (type, octets, port), its
// peer (type, octets, port), its start and last activity, the protocol
// name, the protocol state, the HELO name, then mails, recipients,
// commands and errors as Counter32 and bytes as Counter64.
//
// The local address is read from the connection id, whose hex-coded
// socket addresses the SMTP layers put there (the third field of an
// inbound id, the fourth of an outbound one); an id that does not decode
// shows 0.0.0.0 port 0 rather than fail the read, which would end every
// walk of the table while the connection is open.
#pragma once

#include "libmgmt/snmp/RowConverter.h"
#include "libnet/SocketAddress.h"
#include "mgmt/Direction.h"
#include "mgmt/SmtpConnectionInfo.h"

#include <string>
#include <utility>

namespace tamrix {
namespace sorvane {
namespace snmp {

class SmtpConnection : public tamrix::mgmt::snmp::RowConverter<std::pair<const std::string, mgmt::SmtpConnectionInfo>> {
public:
    explicit SmtpConnection(mgmt::Direction direction);

    // The local address that the id carries, 0.0.0.0 port 0 when it
    // carries none.
    static net::SocketAddress localAddressOf(const std::string& id, mgmt::Direction direction);
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
