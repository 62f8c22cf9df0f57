// The module factory of the program: the real SNMP, velocitor, LDAP,
// SMTP-in, relay, fridge, arbiter and reprocess modules and the
// generation's spam engine (sdk::GenerationEngine), whose adapters the
// arbiter's and the reprocessor's workers scan through; so the engine
// handed to createArbiter and createReprocess must be one this factory
// made. A successor's SMTP-in
// module takes over the listening sockets of its predecessor's.
#pragma once

#include "main/ModuleFactory.h"

namespace tamrix {
namespace sorvane {

class ProductionFactory : public ModuleFactory {
public:
    log::Log createLog(const log::LogConfig& config) override;
    base::SharedPtr<common::Module> createSnmp(const snmp::SnmpConfig& config, const log::Log& log,
                                               mgmt::MgmtModule& mgmt, const common::Module* predecessor) override;
    base::SharedPtr<QueryKind> createVelocitor(const velocitor::VelocitorConfig& config, const log::Log& log,
                                               const policy::Features& features) override;
    base::SharedPtr<QueryKind> createLdap(const ldap::LdapConfig& config, const log::Log& log) override;
    base::SharedPtr<SmtpInKind> createSmtpIn(mgmt::MgmtModule& mgmt, const log::Log& log,
                                             const config::Config& config,
                                             const SmtpInKind* predecessor) override;
    base::SharedPtr<base::Virtual> createEngine(const sdkpp::Config& config, const log::Log& log) override;
    base::SharedPtr<SmtpOutKind> createSmtpOut(const smtpout::SmtpOutConfig& config, const log::Log& log,
                                               mgmt::MgmtModule& mgmt) override;
    base::SharedPtr<FridgeKind> createFridge(const log::Log& log, base::SharedPtr<mgmt::FridgeRecord> record,
                                             const fridge::FridgeConfig& config) override;
    base::SharedPtr<ArbiterKind> createArbiter(const Disposition& disposition) override;
    base::SharedPtr<WorkerKind> createReprocess(::tamrix::fridge::ReprocessQueue& queue,
                                                const Disposition& disposition) override;
};

} // namespace sorvane
} // namespace tamrix
