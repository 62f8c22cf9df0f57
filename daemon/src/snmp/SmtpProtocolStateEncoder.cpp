/*
 * Turns an SMTP session's protocol state into the INTEGER cell for the connection tables. Each of
 * the five states maps to its TC number through integer(), and any other value ends in the
 * assertion after the switch.
 */
#include "snmp/SmtpProtocolStateEncoder.h"

#include "libdebug/Assert.h"
#include "snmp/IntegerValue.h"
#include "snmp/SmtpProtocolStateTc.h"

namespace tamrix {
namespace sorvane {
namespace snmp {

tamrix::snmp::data::Value SmtpProtocolStateEncoder::operator()(const smtp::ProtocolState& state) const
{
    // Example: PROTOCOL_HELO is published as TC_STATE_GREETED, which is 2. The switch has no
    // default, so an unlisted value reaches the failure.
    switch (state) {
    case smtp::PROTOCOL_CONNECT:
        return integer(TC_STATE_CONNECTED);
    case smtp::PROTOCOL_HELO:
        return integer(TC_STATE_GREETED);
    case smtp::PROTOCOL_MAILFROM:
        return integer(TC_STATE_MAILFROM);
    case smtp::PROTOCOL_RCPTTO:
        return integer(TC_STATE_RCPTTO);
    case smtp::PROTOCOL_DATA:
        return integer(TC_STATE_DATA);
    }
    TAMRIX_FAIL("invalid SMTP protocol state");
}

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
