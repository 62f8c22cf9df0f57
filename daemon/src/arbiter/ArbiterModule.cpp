/*
 * Builds a fixed pool of arbiter workers that all take from one queue, and runs their life cycle.
 * start() launches one thread per worker, shutdown() cancels both sides of the queue, and wait()
 * joins the threads. The proxy handed out by proxy() posts into that same queue.
 */
#include "arbiter/ArbiterModule.h"

#include "common/Logging.h"
#include "libbase/Bindings.h"
#include "libthread/JobQueueSide.h"

namespace tamrix {
namespace sorvane {
namespace arbiter {

ArbiterModule::ArbiterModule(const SdkProxyFactory& sdk, base::SharedPtr<policy::MailActionQuery> mailActionQuery,
                             base::SharedPtr<policy::FeatureQuery> featureQuery,
                             base::SharedPtr<policy::IpBlockQuery> ipBlockQuery, smtpout::SmtpOutProxy& smtpOut,
                             fridge::FridgeProxy& fridge, mgmt::MgmtModule& mgmt, const log::Log& log,
                             const ArbiterModuleConfig& config)
    : m_log(log), m_config(config), m_proxy(m_queue)
{
    m_tasks.reserve(m_config.arbiterThreads);
    for (std::uint32_t i = 0; i < m_config.arbiterThreads; ++i)
        m_tasks.push_back(base::make_shared<ArbiterTask>(m_queue, m_config, m_log, mailActionQuery, featureQuery,
                                                         ipBlockQuery, sdk, smtpOut, fridge, mgmt));
}

ArbiterModule::~ArbiterModule()
{
    // A module destroyed without shutdown() must not leave workers waiting
    // on a queue that goes away with it.
    m_queue.cancel(thread::PRODUCER_SIDE | thread::CONSUMER_SIDE);
    // join may throw, and an exception must not leave a destructor, so it is swallowed here.
    try {
        m_threads.join();
    } catch (...) {
    }
}

void ArbiterModule::start()
{
    m_log.log(common::INFO_ARBITER_START, base::Bindings());
    m_threads.start(m_tasks);
}

void ArbiterModule::shutdown()
{
    m_log.log(common::INFO_ARBITER_SHUTDOWN, base::Bindings());
    // Cancels the queue without joining. wait() must follow to join the workers once they finish
    // the mails under way.
    m_queue.cancel(thread::PRODUCER_SIDE | thread::CONSUMER_SIDE);
}

void ArbiterModule::wait()
{
    // Logs completion only after every worker thread has ended.
    m_threads.join();
    m_log.log(common::INFO_ARBITER_SHUTDOWN_COMPLETE, base::Bindings());
}

bool ArbiterModule::isAlive() const
{
    return m_threads.isAlive();
}

} // namespace arbiter
} // namespace sorvane
} // namespace tamrix
