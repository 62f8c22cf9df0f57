/*
 * Implements the SMTP service record: its constructor marks the shared service entry as SMTP and
 * creates the SMTP traffic entry, so both exist before the first update.
 */
#include "mgmt/SmtpServiceRecord.h"

#include "mgmt/Variables.h"

namespace tamrix {
namespace sorvane {
namespace mgmt {

SmtpServiceRecord::SmtpServiceRecord(tamrix::mgmt::Monitor& monitor,
                                     const net::SocketAddress& address, Direction direction)
    : ServiceRecord(monitor, address, direction)
{
    // The temporary's lock ends with this statement, before smtpInfo() locks the other variable.
    info()->protocol = PROTOCOL_SMTP;
    smtpInfo();
}

SmtpServiceRecord::~SmtpServiceRecord() = default;

base::SharedPtr<SmtpServiceInfo> SmtpServiceRecord::smtpInfo() const
{
    // The direction picks the inbound or outbound SMTP service variable; the key is the record's
    // address.
    return entry(direction() == DIRECTION_IN ? VAR_SMTP_SERVICE_IN : VAR_SMTP_SERVICE_OUT, address());
}

} // namespace mgmt
} // namespace sorvane
} // namespace tamrix
