// One generation of the daemon's modules, built from its own copy of the
// configuration through the module factory: SNMP, velocitor, LDAP and
// SMTP-in when constructed (while the process still has its start-up
// privileges; with a predecessor the SMTP and SNMP sockets are taken over),
// the spam engine, relays, fridge, arbiter and reprocessor in init(), with
// the policy queries chosen per kind from the velocitor service, the LDAP
// directory or the configuration. start() starts them, with a hand-over
// from the predecessor when there is one; shutdown() stops, waits for and
// releases them in a fixed order; monitor(), isAlive() and isCurrent()
// answer the manager's health questions.
//
// Generations form a chain in the order of building: a constructor that
// completes makes the predecessor non-current, a destructor unlinks (the
// predecessor is current again). A fridge is lent along the chain to later
// generations with freezing on and stopped only by the last one holding it.
// Every message carries "version" and "sorvane-module-id" (1 for the
// process's first generation; every construction, failed or not, takes the
// next number). No lock of its own: the manager serialises every call.
// Failures of construction, init() and start() propagate; a module whose
// wait fails is logged as ERROR_GENERAL_MODULE_ABORTED and the shutdown goes
// on. The destructor neither stops nor waits for anything.
#pragma once

#include "config/Config.h"
#include "config/policy/Factory.h"
#include "libbase/SharedPtr.h"
#include "libbase/Virtual.h"
#include "liblog/Log.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace mgmt {
class MgmtModule;
}
namespace common {
class Module;
}

class ArbiterKind;
class FridgeKind;
class ModuleFactory;
class QueryKind;
class SmtpInKind;
class SmtpOutKind;
class WorkerKind;

class SorvaneModule : public base::Virtual {
public:
    // A total of SMTP server errors above this makes the generation broken.
    static constexpr std::uint32_t ERROR_LIMIT = 1024;

    SorvaneModule(ModuleFactory& factory, mgmt::MgmtModule& mgmt, const config::Config& config,
                  SorvaneModule* previous);
    ~SorvaneModule() override;
    SorvaneModule(const SorvaneModule&) = delete;
    SorvaneModule& operator=(const SorvaneModule&) = delete;

    void init();
    void start();
    void shutdown();
    bool monitor() const;
    bool isAlive() const;
    bool isCurrent() const { return m_next == nullptr; }
    // Errors since the previous call; 0 without SMTP-in.
    std::uint32_t errors() const;

    const config::Config& config() const { return m_config; }
    log::Log& log() { return m_log; }
    std::uint32_t number() const { return m_number; }

private:
    bool earlierHoldsFridge() const;
    bool laterHoldsFridge() const;
    policy::Factory& queriesOf(velocitor::queries::PacketId kind);

    ModuleFactory& m_modules;
    mgmt::MgmtModule& m_mgmt;
    config::Config m_config;
    config::policy::Factory m_factory;
    SorvaneModule* m_previous;
    SorvaneModule* m_next;
    std::uint32_t m_number;
    base::SharedPtr<common::Module> m_snmp;
    log::Log m_log;
    base::SharedPtr<base::Virtual> m_engine;
    base::SharedPtr<QueryKind> m_velocitor;
    base::SharedPtr<SmtpOutKind> m_smtpOut;
    base::SharedPtr<FridgeKind> m_fridge;
    base::SharedPtr<ArbiterKind> m_arbiter;
    base::SharedPtr<WorkerKind> m_reprocess;
    base::SharedPtr<QueryKind> m_ldap;
    base::SharedPtr<SmtpInKind> m_smtpIn;
    mutable std::uint32_t m_errors;
};

} // namespace sorvane
} // namespace tamrix
