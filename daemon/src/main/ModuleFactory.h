// How a generation builds its modules: one create operation per kind, so
// the daemon and its tests share the generation's logic while the tests put
// fakes in the place of the modules. Every operation returns the only
// owning pointer to a new module (or, for the log, a new log) and passes a
// construction failure on. The arguments are those of the modules' own
// constructors; references must outlive the module made from them. The
// spam engine is an opaque object handed back to the arbiter and the
// reprocessor of the same factory; it logs through the generation's log.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "libfridge/ReprocessData.h"
#include "policy/Feature.h"

namespace tamrix {
namespace log {
class Log;
struct LogConfig;
} // namespace log
namespace sdkpp {
class Config;
}
namespace sorvane {
namespace arbiter {
struct ArbiterModuleConfig;
}
namespace config {
class Config;
}
namespace fridge {
class FridgeProxy;
struct FridgeConfig;
} // namespace fridge
namespace ldap {
struct LdapConfig;
}
namespace mgmt {
class FridgeRecord;
class MgmtModule;
} // namespace mgmt
namespace policy {
class FeatureQuery;
class IpBlockQuery;
class MailActionQuery;
} // namespace policy
namespace smtpout {
class SmtpOutProxy;
struct SmtpOutConfig;
} // namespace smtpout
namespace snmp {
struct SnmpConfig;
}
namespace velocitor {
struct VelocitorConfig;
}
namespace common {
class Module;
}

class ArbiterKind;
class FridgeKind;
class QueryKind;
class SmtpInKind;
class SmtpOutKind;
class WorkerKind;

class ModuleFactory : public base::Virtual {
public:
    // What the arbiter and the reprocessor of one generation share.
    struct Disposition {
        base::Virtual& engine;
        base::SharedPtr<policy::MailActionQuery> mailActions;
        base::SharedPtr<policy::FeatureQuery> features;
        base::SharedPtr<policy::IpBlockQuery> ipBlocks;
        smtpout::SmtpOutProxy& smtpOut;
        fridge::FridgeProxy& fridge;
        mgmt::MgmtModule& mgmt;
        const log::Log& log;
        const arbiter::ArbiterModuleConfig& config;
    };

    virtual log::Log createLog(const log::LogConfig& config) = 0;
    // predecessor: the SNMP module of the previous generation, or null.
    virtual base::SharedPtr<common::Module> createSnmp(const snmp::SnmpConfig& config, const log::Log& log,
                                                       mgmt::MgmtModule& mgmt,
                                                       const common::Module* predecessor) = 0;
    // The feature query answers no feature outside features.
    virtual base::SharedPtr<QueryKind> createVelocitor(const velocitor::VelocitorConfig& config,
                                                       const log::Log& log,
                                                       const policy::Features& features) = 0;
    virtual base::SharedPtr<QueryKind> createLdap(const ldap::LdapConfig& config, const log::Log& log) = 0;
    // predecessor: the SMTP-in module of the previous generation, or null.
    virtual base::SharedPtr<SmtpInKind> createSmtpIn(mgmt::MgmtModule& mgmt, const log::Log& log,
                                                     const config::Config& config,
                                                     const SmtpInKind* predecessor) = 0;
    virtual base::SharedPtr<base::Virtual> createEngine(const sdkpp::Config& config, const log::Log& log) = 0;
    virtual base::SharedPtr<SmtpOutKind> createSmtpOut(const smtpout::SmtpOutConfig& config,
                                                       const log::Log& log, mgmt::MgmtModule& mgmt) = 0;
    virtual base::SharedPtr<FridgeKind> createFridge(const log::Log& log,
                                                     base::SharedPtr<mgmt::FridgeRecord> record,
                                                     const fridge::FridgeConfig& config) = 0;
    virtual base::SharedPtr<ArbiterKind> createArbiter(const Disposition& disposition) = 0;
    virtual base::SharedPtr<WorkerKind> createReprocess(::tamrix::fridge::ReprocessQueue& queue,
                                                        const Disposition& disposition) = 0;
};

} // namespace sorvane
} // namespace tamrix
