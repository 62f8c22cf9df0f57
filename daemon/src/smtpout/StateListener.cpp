/*
 * Each change of state copies the client's envelope protocol variant and numeric state into the
 * management row that the mixin's record holds.
 */
#include "smtpout/StateListener.h"

#include "libsmtp/SmtpClient.h"
#include "mgmt/SmtpConnectionInfo.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace smtpout {

void StateListener::process(const smtp::StateEvent&)
{
    const base::SharedPtr<mgmt::SmtpConnectionInfo> info = m_record->info();
    info->flags = m_client.envelope().protocol;
    info->state = static_cast<std::uint32_t>(m_client.state());
}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
