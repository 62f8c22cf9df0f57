/*
 * Adds one to the connection record's command counter for each command event; the event itself is
 * not read.
 */
#include "smtpout/CommandListener.h"

#include "libsmtp/SmtpClient.h"
#include "mgmt/SmtpConnectionInfo.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace smtpout {

void CommandListener::process(const smtp::CommandEvent&)
{
    m_record->info()->commands.increment(1);
}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
