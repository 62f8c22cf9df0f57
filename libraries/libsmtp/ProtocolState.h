// Where an SMTP dialogue stands: connected and not yet greeted (again after
// STARTTLS, AUTH or XCLIENT), greeted with no transaction open, sender
// accepted, at least one recipient accepted, message being sent. The client
// keeps it for its connection; management records keep it per connection.
#pragma once

namespace tamrix {
namespace smtp {

enum ProtocolState {
    PROTOCOL_CONNECT = 0,
    PROTOCOL_HELO = 1,
    PROTOCOL_MAILFROM = 2,
    PROTOCOL_RCPTTO = 3,
    PROTOCOL_DATA = 4
};

} // namespace smtp
} // namespace tamrix
