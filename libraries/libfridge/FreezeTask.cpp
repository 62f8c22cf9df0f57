/*
 * Commits each posted freeze to the store and adds it to the frozen-mail queue, or refuses it once
 * the queue holds maxFrozenMails.
 */
#include "libfridge/FreezeTask.h"

#include "libbase/Binding.h"
#include "libfridge/Backend.h"
#include "libfridge/GlobalData.h"
#include "libfridge/Logging.h"
#include "liblog/MessageProxy.h"
#include "libsmtp/SmtpVariables.h"

#include <string>

namespace tamrix {
namespace fridge {

FreezeTask::FreezeTask(FreezeQueue& freezeQueue, FrozenQueue& frozen, const Backend& backend, const log::Log& log,
                       const GlobalData& global)
    : thread::JobQueueWorker<FreezeQueue>(base::fake_shared(freezeQueue)), m_frozen(frozen), m_backend(backend),
      m_log(log), m_global(global)
{
}

bool FreezeTask::process(const FreezeData& mail)
{
    const std::uint32_t limit = m_global.maxFrozenMails();
    // For example, with a limit of 100 and 100 mails waiting, the mail is refused and the poster
    // discards its temporary files.
    if (m_frozen.size() >= limit) {
        m_log << (logging::DEBUG_FRIDGE_MAX_FROZEN_MAILS % base::Binding(logging::VAR_LIMIT, std::to_string(limit)) %
                  base::Binding(smtp::variables::VAR_SMTP_MESSAGE_ID, mail.id));
        return false;
    }
    // The commit comes first, so a mail whose freeze throws is never queued.
    m_backend.freeze(mail.id);
    m_frozen.push(mail);
    return true;
}

} // namespace fridge
} // namespace tamrix
