/*
 * Marks every recipient of the job as finished under the pseudo-command "<delete>" and returns
 * ACCEPT; the relay, code and text already in an entry are left as they were.
 */
#include "arbiter/DeleteJob.h"

#include "arbiter/ArbiterStatus.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

void DeleteJob::addRecipient(const net::EmailAddress& recipient)
{
    m_recipients.insert(recipient);
}

std::int32_t DeleteJob::execute(JobReport& report, log::Log&)
{
    for (const net::EmailAddress& recipient : m_recipients) {
        JobReportEntry& entry = report[recipient];
        entry.command = "<delete>";
        entry.responseType = SmtpResponseType::OK;
    }
    return ACCEPT;
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
