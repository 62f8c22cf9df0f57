/*
 * On the connect event, copies the peer from the client's envelope, not from the event, into the
 * connection record.
 */
#include "smtpout/ConnectListener.h"

#include "libsmtp/SmtpClient.h"
#include "mgmt/SmtpConnectionInfo.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace smtpout {

void ConnectListener::process(const smtp::ConnectEvent&)
{
    m_record->info()->peer = m_client.envelope().peer;
}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
