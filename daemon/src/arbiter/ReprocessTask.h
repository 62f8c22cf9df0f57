// One reprocess worker: takes woken mails from the fridge's reprocess queue
// and runs each again through its own arbiter and scan adapter, answering
// true when the mail is finished with and false when it stays frozen.
#pragma once

#include "arbiter/Arbiter.h"
#include "arbiter/SdkProxyFactory.h"
#include "libfridge/ReprocessData.h"
#include "libthread/JobQueueWorker.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

class ReprocessTask : public thread::JobQueueWorker<::tamrix::fridge::ReprocessQueue> {
public:
    ReprocessTask(::tamrix::fridge::ReprocessQueue& queue, const ArbiterConfig& config, const log::Log& log,
                  base::SharedPtr<policy::MailActionQuery> mailActionQuery,
                  base::SharedPtr<policy::FeatureQuery> featureQuery,
                  base::SharedPtr<policy::IpBlockQuery> ipBlockQuery, const SdkProxyFactory& sdk,
                  smtpout::SmtpOutProxy& smtpOut, fridge::FridgeProxy& fridge, mgmt::MgmtModule& mgmt);

    bool process(const ::tamrix::fridge::ReprocessData& job) override;

private:
    // Declared before the arbiter, which holds a reference to it.
    base::UniquePtr<sdk::SdkProxy> m_sdk;
    Arbiter m_arbiter;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
