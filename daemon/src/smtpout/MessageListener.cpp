/*
 * For each message event, adds one to the mails counter and adds the envelope's messageSize,
 * converted to 64 bits, to the bytes counter.
 */
#include "smtpout/MessageListener.h"

#include "libsmtp/SmtpClient.h"
#include "mgmt/SmtpConnectionInfo.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace smtpout {

void MessageListener::process(const smtp::MessageEvent&)
{
    const base::SharedPtr<mgmt::SmtpConnectionInfo> info = m_record->info();
    info->mails.increment(1);
    info->bytes.increment(static_cast<std::uint64_t>(m_client.envelope().messageSize));
}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
