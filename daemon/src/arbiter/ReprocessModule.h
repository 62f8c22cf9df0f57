// The reprocessor of a generation: a fixed pool of worker threads, each
// with its own arbiter and scan adapter, serving the fridge's reprocess
// queue. The queue belongs to the fridge module and outlives reprocessors:
// shutdown() stops only this module's workers (a mail under way is
// finished), the jobs still queued wait, and the next generation's module
// takes them up after its start(). One module at a time serves the queue;
// the generation waits for the old one before starting the new.
#pragma once

#include "arbiter/ArbiterModuleConfig.h"
#include "arbiter/ReprocessTask.h"
#include "arbiter/SdkProxyFactory.h"
#include "arbiter/WorkerThreads.h"
#include "common/Module.h"
#include "libfridge/ReprocessData.h"
#include "liblog/Log.h"

#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {

class ReprocessModule : public common::Module {
public:
    // Builds thawThreads workers, none running yet.
    ReprocessModule(::tamrix::fridge::ReprocessQueue& queue, const SdkProxyFactory& sdk,
                    base::SharedPtr<policy::MailActionQuery> mailActionQuery,
                    base::SharedPtr<policy::FeatureQuery> featureQuery,
                    base::SharedPtr<policy::IpBlockQuery> ipBlockQuery, smtpout::SmtpOutProxy& smtpOut,
                    fridge::FridgeProxy& fridge, mgmt::MgmtModule& mgmt, const log::Log& log,
                    const ArbiterModuleConfig& config);
    ~ReprocessModule() override;

    void start() override;
    void shutdown() override;
    void wait() override;

    bool isAlive() const;

private:
    ::tamrix::fridge::ReprocessQueue& m_queue;
    log::Log m_log;
    const ArbiterModuleConfig m_config;
    std::vector<base::SharedPtr<ReprocessTask>> m_tasks;
    // Between start() and wait(); both run on the owner's thread.
    bool m_running;
    // Declared last: joined before the tasks they run go away.
    WorkerThreads m_threads;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
