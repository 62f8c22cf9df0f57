#include "arbiter/ReprocessModule.h"

#include "common/Logging.h"
#include "libbase/Bindings.h"
#include "libthread/JobQueueSide.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

ReprocessModule::ReprocessModule(::tamrix::fridge::ReprocessQueue& queue, const SdkProxyFactory& sdk,
                                 base::SharedPtr<policy::MailActionQuery> mailActionQuery,
                                 base::SharedPtr<policy::FeatureQuery> featureQuery,
                                 base::SharedPtr<policy::IpBlockQuery> ipBlockQuery,
                                 smtpout::SmtpOutProxy& smtpOut, fridge::FridgeProxy& fridge,
                                 mgmt::MgmtModule& mgmt, const log::Log& log, const ArbiterModuleConfig& config)
    : m_queue(queue), m_log(log), m_config(config), m_running(false)
{
    m_tasks.reserve(m_config.thawThreads);
    for (std::uint32_t i = 0; i < m_config.thawThreads; ++i)
        m_tasks.push_back(base::make_shared<ReprocessTask>(m_queue, m_config, m_log, mailActionQuery, featureQuery,
                                                           ipBlockQuery, sdk, smtpOut, fridge, mgmt));
}

ReprocessModule::~ReprocessModule()
{
    // The queue may be served by another generation's module by now: only
    // workers this module left running are stopped, and only the workers'
    // side, so that the queued mails stay for a later module.
    if (m_running)
        m_queue.cancel(thread::JobQueueSides(thread::CONSUMER_SIDE));
    try {
        m_threads.join();
    } catch (...) {
    }
}

void ReprocessModule::start()
{
    m_log.log(common::INFO_REPROCESS_START, base::Bindings());
    // A predecessor's shutdown stopped the workers' side of the shared
    // queue; the posters' side is the fridge's own to cancel.
    m_queue.resume(thread::JobQueueSides(thread::CONSUMER_SIDE));
    m_running = true;
    m_threads.start(m_tasks);
}

void ReprocessModule::shutdown()
{
    m_log.log(common::INFO_REPROCESS_SHUTDOWN, base::Bindings());
    m_queue.cancel(thread::JobQueueSides(thread::CONSUMER_SIDE));
}

void ReprocessModule::wait()
{
    m_threads.join();
    m_running = false;
    m_log.log(common::INFO_REPROCESS_SHUTDOWN_COMPLETE, base::Bindings());
}

bool ReprocessModule::isAlive() const
{
    return m_threads.isAlive();
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
