/*
 * Copies the HELO name from the client's envelope into the record on each HELO event, replacing
 * the earlier one.
 */
#include "smtpout/HeloListener.h"

#include "libsmtp/SmtpClient.h"
#include "mgmt/SmtpConnectionInfo.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace smtpout {

void HeloListener::process(const smtp::HeloEvent&)
{
    m_record->info()->helo = m_client.envelope().helo;
}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
