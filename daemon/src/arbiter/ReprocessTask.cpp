/*
 * Builds one reprocess worker over the fridge's reprocess queue: first its own scan adapter, then
 * an arbiter that uses it. Each queued mail goes to the arbiter's reprocess call, whose answer is
 * returned.
 */
#include "arbiter/ReprocessTask.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

ReprocessTask::ReprocessTask(::tamrix::fridge::ReprocessQueue& queue, const ArbiterConfig& config,
                             const log::Log& log, base::SharedPtr<policy::MailActionQuery> mailActionQuery,
                             base::SharedPtr<policy::FeatureQuery> featureQuery,
                             base::SharedPtr<policy::IpBlockQuery> ipBlockQuery, const SdkProxyFactory& sdk,
                             smtpout::SmtpOutProxy& smtpOut, fridge::FridgeProxy& fridge, mgmt::MgmtModule& mgmt)
    : thread::JobQueueWorker<::tamrix::fridge::ReprocessQueue>(base::fake_shared(queue)),
      m_sdk(makeSdkProxy(sdk)),
      m_arbiter(config, log, mailActionQuery, featureQuery, ipBlockQuery, *m_sdk, smtpOut, fridge, mgmt)
{
}

bool ReprocessTask::process(const ::tamrix::fridge::ReprocessData& job)
{
    // Envelope, mail and freeze time are dereferenced next, so each must be set.
    TAMRIX_ASSERT(job.envelope != nullptr && !job.mail.empty() && job.freezeTime != nullptr);
    return m_arbiter.reprocess(job.id, *job.envelope, *job.mail, *job.freezeTime);
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
