/*
 * Adds one to the connection record's error counter for each error event; the event itself is not
 * read.
 */
#include "smtpout/ErrorListener.h"

#include "libsmtp/SmtpClient.h"
#include "mgmt/SmtpConnectionInfo.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace smtpout {

void ErrorListener::process(const smtp::ErrorEvent&)
{
    m_record->info()->errors.increment(1);
}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
