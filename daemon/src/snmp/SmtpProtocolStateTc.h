// The SNMP numbers of an SMTP session's protocol state: the daemon's number
// plus one, so that no value is 0.
#pragma once

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace snmp {

enum SmtpProtocolStateTc : int32_t {
    TC_STATE_CONNECTED = 1,
    TC_STATE_GREETED = 2,
    TC_STATE_MAILFROM = 3,
    TC_STATE_RCPTTO = 4,
    TC_STATE_DATA = 5,
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
