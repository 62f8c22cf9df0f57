/*
 * Builds the outbound relay module and its lifecycle hooks. The constructor asserts that the
 * DEFAULT pool is configured and then registers every configured pool with the proxy. start and
 * wait only log, and shutdown logs and then flushes the proxy's pools.
 */
#include "smtpout/SmtpOutModule.h"

#include "common/Logging.h"
#include "libbase/Bindings.h"
#include "libdebug/Assert.h"

namespace tamrix {
namespace sorvane {
namespace smtpout {

SmtpOutModule::SmtpOutModule(const SmtpOutConfig& config, const log::Log& log, mgmt::MgmtModule& mgmt)
    : m_config(config), m_proxy(config, mgmt), m_log(log)
{
    // Checked on the module's own copy of the settings, before any pool reaches the proxy.
    TAMRIX_ASSERT(m_config.pools.find(DEFAULT_POOL_NAME) != m_config.pools.end());
    // std::map iteration registers the pools in byte order of their names, DEFAULT included.
    for (const auto& pool : m_config.pools)
        addPool(pool.first, pool.second);
}

SmtpOutModule::~SmtpOutModule() = default;

void SmtpOutModule::addPool(const std::string& name, const SmtpOutPoolConfig& settings)
{
    m_proxy.addPool(name, settings);
}

void SmtpOutModule::start()
{
    m_log.log(common::INFO_SMTPOUT_START, base::Bindings());
}

void SmtpOutModule::shutdown()
{
    m_log.log(common::INFO_SMTPOUT_SHUTDOWN, base::Bindings());
    // The log line comes first, so it appears even if flushing throws.
    m_proxy.flushPools();
}

void SmtpOutModule::wait()
{
    m_log.log(common::INFO_SMTPOUT_SHUTDOWN_COMPLETE, base::Bindings());
}

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
