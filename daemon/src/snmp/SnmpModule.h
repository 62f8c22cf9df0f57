// The SNMP agent of one generation: an engine over UDP or TCP with the
// daemon's whole MIB registered on it (the global group, the service,
// SMTP-service, mail-type, error and connection tables, the fridge group),
// every object reading the management module's Monitor at request time.
// Given the settings, the generation's Log, the management module (which
// must outlive the module) and the previous generation's module, if any:
// when that one serves the same transport on the same configured address
// its socket is taken over, so the port keeps answering across the
// reconfiguration; otherwise the agent listens on the configured address.
// Tables continue the row numbers the management module keeps, so a row
// has the same number in every generation's agent.
// Construction fails with the socket layer's exception when the address
// cannot be bound. Calling order: start, shutdown (returns at once; again
// has no further effect), wait (joins the engine's thread; without start
// it only logs). Nothing is writable through the agent.
#pragma once

#include "common/Module.h"
#include "libbase/UniquePtr.h"

namespace tamrix {
namespace log {
class Log;
}

namespace sorvane {
namespace mgmt {
class MgmtModule;
}

namespace snmp {

struct SnmpConfig;

class SnmpModule : public common::Module {
public:
    struct Implementation;

    SnmpModule(const SnmpConfig& config, const log::Log& log, mgmt::MgmtModule& management,
               const SnmpModule* predecessor);
    ~SnmpModule() override;
    SnmpModule(const SnmpModule&) = delete;
    SnmpModule& operator=(const SnmpModule&) = delete;

    // common::Module
    void start() override;
    void shutdown() override;
    void wait() override;

private:
    void enregister(mgmt::MgmtModule& management);

    base::UniquePtr<Implementation> m_impl;
};

} // namespace snmp
} // namespace sorvane
} // namespace tamrix
