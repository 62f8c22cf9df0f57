// One arbiter worker: takes mails from the arbiter queue and decides each
// with its own arbiter and its own scan adapter, which no other thread
// touches. The queries, the outbound and fridge proxies, the management
// module and the log are shared with the other workers.
#pragma once

#include "arbiter/Arbiter.h"
#include "arbiter/ArbiterData.h"
#include "arbiter/SdkProxyFactory.h"
#include "libthread/JobQueueWorker.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

class ArbiterTask : public thread::JobQueueWorker<ArbiterQueue> {
public:
    ArbiterTask(ArbiterQueue& queue, const ArbiterConfig& config, const log::Log& log,
                base::SharedPtr<policy::MailActionQuery> mailActionQuery,
                base::SharedPtr<policy::FeatureQuery> featureQuery,
                base::SharedPtr<policy::IpBlockQuery> ipBlockQuery, const SdkProxyFactory& sdk,
                smtpout::SmtpOutProxy& smtpOut, fridge::FridgeProxy& fridge, mgmt::MgmtModule& mgmt);

    ArbiterStatus process(const ArbiterData& job) override;

private:
    // Declared before the arbiter, which holds a reference to it.
    base::UniquePtr<sdk::SdkProxy> m_sdk;
    Arbiter m_arbiter;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
