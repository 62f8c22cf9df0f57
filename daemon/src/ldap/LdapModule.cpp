/*
 * Runs the module's lifecycle in order: start() launches the workers, shutdown() cancels their
 * queue, and wait() joins them and then closes the idle connections.
 */
#include "ldap/LdapModule.h"

#include "common/Logging.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

// Members are built in declaration order: the client pool reads the copied m_config, the workers
// use the client pool, and the factory uses the workers.
LdapModule::LdapModule(const LdapConfig& config, const log::Log& log)
    : m_config(config), m_log(log), m_clientPool(m_config), m_threadPool(m_clientPool, m_config.connections),
      m_factory(m_config.search, m_threadPool), m_waited(false)
{
}

LdapModule::~LdapModule() = default;

void LdapModule::start()
{
    m_log << common::INFO_LDAP_START;
    m_threadPool.start();
}

void LdapModule::shutdown()
{
    m_log << common::INFO_LDAP_SHUTDOWN;
    m_threadPool.shutdown();
}

void LdapModule::wait()
{
    // A second wait() returns at once and logs nothing.
    if (m_waited)
        return;
    m_waited = true;
    m_threadPool.wait();
    // Flushed only after the join, so no worker still holds a connection.
    m_clientPool.flush();
    m_log << common::INFO_LDAP_SHUTDOWN_COMPLETE;
}

bool LdapModule::isAlive() const
{
    return m_threadPool.isAlive();
}

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
