/*
 * Builds the module's parts in member order: the client pool from the copied config, the thread
 * pool sized by the pool's connection limit, then the factory on top of the thread pool. start,
 * shutdown and wait forward to the thread pool, with a log line around each.
 */
#include "velocitor/VelocitorModule.h"

#include "common/Logging.h"

namespace tamrix {
namespace sorvane {
namespace velocitor {

VelocitorModule::VelocitorModule(const VelocitorConfig& config, const log::Log& log,
                                 const policy::Features& features)
    : m_config(config), m_log(log), m_clientPool(m_config.clientPool),
      m_threadPool(m_clientPool, m_config.clientPool.maxPoolSize), m_factory(m_threadPool, features)
{
}

VelocitorModule::~VelocitorModule() = default;

void VelocitorModule::start()
{
    m_log << common::INFO_VELOCITOR_START;
    m_threadPool.start();
}

void VelocitorModule::shutdown()
{
    m_log << common::INFO_VELOCITOR_SHUTDOWN;
    m_threadPool.shutdown();
}

void VelocitorModule::wait()
{
    m_threadPool.wait();
    // The flush follows the join, so no worker is still using a connection or cache entry while it
    // is cleared.
    m_clientPool.flush();
    m_log << common::INFO_VELOCITOR_SHUTDOWN_COMPLETE;
}

bool VelocitorModule::isAlive() const
{
    return m_threadPool.isAlive();
}

} // namespace velocitor
} // namespace sorvane
} // namespace tamrix
