// The outbound relay side of a generation: builds one pool per configured
// name when it is built (no connection yet; "DEFAULT" must be among them,
// else an assertion failure before any pool is made) and offers them
// through proxy(). It runs no thread: start only logs, shutdown closes the
// pools' idle connections, wait only logs; each log line carries the
// generation's number from the log's own bindings.
#pragma once

#include "common/Module.h"
#include "liblog/Log.h"
#include "smtpout/SmtpOutConfig.h"
#include "smtpout/SvSmtpOutProxy.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace mgmt {
class MgmtModule;
}
namespace smtpout {

class SmtpOutModule : public common::Module {
public:
    // The settings and the management module must outlive the module.
    SmtpOutModule(const SmtpOutConfig& config, const log::Log& log, mgmt::MgmtModule& mgmt);
    ~SmtpOutModule() override;

    SmtpOutProxy& proxy() { return m_proxy; }
    void addPool(const std::string& name, const SmtpOutPoolConfig& settings);

    // common::Module
    void start() override;
    void shutdown() override;
    void wait() override;

private:
    SmtpOutConfig m_config;
    SvSmtpOutProxy m_proxy;
    log::Log m_log;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
