/*
 * Runs a chain of jobs for one group of recipients in order and stops at the first job that does
 * not accept.
 */
#include "arbiter/CompositeJob.h"

#include "arbiter/ArbiterStatus.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

namespace {
const std::uint32_t COPY_FAILURE_CODE = 451;
}

void CompositeJob::addJob(base::SharedPtr<Job> job)
{
    m_jobs.push_back(job);
}

void CompositeJob::addRecipient(const net::EmailAddress& recipient)
{
    m_recipients.insert(recipient);
}

std::int32_t CompositeJob::execute(JobReport& report, log::Log& log)
{
    while (!m_jobs.empty()) {
        const std::int32_t status = m_jobs.front()->execute(report, log);
        // A failure while other jobs still follow marks every recipient "<copy>" 451, a temporary
        // failure, because the remaining jobs never run. A failing last job keeps its own report.
        if (status > ACCEPT) {
            if (m_jobs.size() > 1) {
                for (const net::EmailAddress& recipient : m_recipients) {
                    JobReportEntry& entry = report[recipient];
                    entry.command = "<copy>";
                    entry.responseType = SmtpResponseType::TEMPFAIL;
                    entry.responseCode = COPY_FAILURE_CODE;
                }
            }
            return status;
        }
        // An accepted job is removed, so a later call resumes after it.
        m_jobs.pop_front();
    }
    return ACCEPT;
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
