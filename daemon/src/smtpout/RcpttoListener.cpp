/*
 * Adds one to the connection record's recipient counter for each recipient event; the event itself
 * is not read.
 */
#include "smtpout/RcpttoListener.h"

#include "libsmtp/SmtpClient.h"
#include "mgmt/SmtpConnectionInfo.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace smtpout {

void RcpttoListener::process(const smtp::RcpttoEvent&)
{
    m_record->info()->recipients.increment(1);
}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
