// The arbiter of a generation: a fixed pool of worker threads, each with its
// own arbiter and scan adapter, serving the mails that the inbound service
// hands over through proxy(). Mails are served first come, first served;
// a mail posted before start() waits for the threads. shutdown() refuses
// every mail still queued and every later one ("Future canceled") while
// the mails under way are finished; wait() joins the workers. The queries,
// the outbound and fridge proxies and the management module are only
// passed on to the workers and must outlive the module.
#pragma once

#include "arbiter/ArbiterData.h"
#include "arbiter/ArbiterModuleConfig.h"
#include "arbiter/ArbiterTask.h"
#include "arbiter/SdkProxyFactory.h"
#include "arbiter/SvArbiterProxy.h"
#include "arbiter/WorkerThreads.h"
#include "common/Module.h"
#include "liblog/Log.h"

#include <vector>

namespace tamrix {
namespace sorvane {
namespace arbiter {

class ArbiterModule : public common::Module {
public:
    // Builds all workers (threads of them), none running yet.
    ArbiterModule(const SdkProxyFactory& sdk, base::SharedPtr<policy::MailActionQuery> mailActionQuery,
                  base::SharedPtr<policy::FeatureQuery> featureQuery,
                  base::SharedPtr<policy::IpBlockQuery> ipBlockQuery, smtpout::SmtpOutProxy& smtpOut,
                  fridge::FridgeProxy& fridge, mgmt::MgmtModule& mgmt, const log::Log& log,
                  const ArbiterModuleConfig& config);
    ~ArbiterModule() override;

    void start() override;
    void shutdown() override;
    void wait() override;

    ArbiterProxy& proxy() { return m_proxy; }
    bool isAlive() const;

private:
    log::Log m_log;
    const ArbiterModuleConfig m_config;
    ArbiterQueue m_queue;
    SvArbiterProxy m_proxy;
    std::vector<base::SharedPtr<ArbiterTask>> m_tasks;
    // Declared last: joined before the tasks they run go away.
    WorkerThreads m_threads;
};

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
