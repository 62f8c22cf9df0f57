/*
 * Collects recipients to refuse and, when executed, stamps each one's report entry as a finished
 * reject.
 */
#include "arbiter/RejectJob.h"

#include "arbiter/ArbiterStatus.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

void RejectJob::addRecipient(const net::EmailAddress& recipient)
{
    m_recipients.insert(recipient);
}

std::int32_t RejectJob::execute(JobReport& report, log::Log&)
{
    for (const net::EmailAddress& recipient : m_recipients) {
        JobReportEntry& entry = report[recipient];
        entry.command = "<reject>";
        // OK marks the entry finished; any reply code and text already in it stay.
        entry.responseType = SmtpResponseType::OK;
    }
    return REJECT;
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
