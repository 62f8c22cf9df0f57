/*
 * One arbiter worker. The base worker takes jobs from the shared queue and calls process() for
 * each, which runs this worker's own arbiter on the job's envelope, spool and reply.
 */
#include "arbiter/ArbiterTask.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

ArbiterTask::ArbiterTask(ArbiterQueue& queue, const ArbiterConfig& config, const log::Log& log,
                         base::SharedPtr<policy::MailActionQuery> mailActionQuery,
                         base::SharedPtr<policy::FeatureQuery> featureQuery,
                         base::SharedPtr<policy::IpBlockQuery> ipBlockQuery, const SdkProxyFactory& sdk,
                         smtpout::SmtpOutProxy& smtpOut, fridge::FridgeProxy& fridge, mgmt::MgmtModule& mgmt)
    : thread::JobQueueWorker<ArbiterQueue>(base::fake_shared(queue)), m_sdk(makeSdkProxy(sdk)),
      m_arbiter(config, log, mailActionQuery, featureQuery, ipBlockQuery, *m_sdk, smtpOut, fridge, mgmt)
{
}

ArbiterStatus ArbiterTask::process(const ArbiterData& job)
{
    // The poster must set all three pointers; a job left with its null defaults fails this
    // assertion.
    TAMRIX_ASSERT(job.envelope != nullptr && job.spool != nullptr && job.response != nullptr);
    // The arbiter's status becomes the job's result, which the waiting poster receives.
    return m_arbiter.process(*job.envelope, *job.spool, *job.response);
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
