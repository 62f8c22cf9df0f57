#include "main/ProductionFactory.h"

#include "fridge/FridgeModule.h"
#include "ldap/LdapModule.h"
#include "libdebug/Assert.h"
#include "liblog/Log.h"
#include "main/FridgeKind.h"
#include "main/QueryKind.h"
#include "main/SmtpInKind.h"
#include "main/SmtpOutKind.h"
#include "main/ArbiterKind.h"
#include "mgmt/FridgeRecord.h"
#include "smtpout/SmtpOutModule.h"
#include "snmp/SnmpModule.h"

#include <utility>

namespace tamrix {
namespace sorvane {

namespace {

// A real module behind the interface of its kind.
template <class Kind, class M>
class KindOf : public Kind {
public:
    template <class... Args>
    explicit KindOf(Args&&... args) : m_module(std::forward<Args>(args)...)
    {
    }
    void start() override { m_module.start(); }
    void shutdown() override { m_module.shutdown(); }
    void wait() override { m_module.wait(); }

protected:
    M m_module;
};

class LdapKind : public KindOf<QueryKind, ldap::LdapModule> {
public:
    using KindOf::KindOf;
    policy::Factory& factory() override { return m_module.factory(); }
};

class RelayKind : public KindOf<SmtpOutKind, smtpout::SmtpOutModule> {
public:
    using KindOf::KindOf;
    smtpout::SmtpOutProxy& proxy() override { return m_module.proxy(); }
};

class StoreKind : public KindOf<FridgeKind, fridge::FridgeModule> {
public:
    using KindOf::KindOf;
    fridge::FridgeProxy& proxy() override { return m_module.proxy(); }
    ::tamrix::fridge::ReprocessQueue& outCall() override { return m_module.outCall(); }
    bool isAlive() const override { return m_module.isAlive(); }
    void reconfigure(const fridge::FridgeConfig& config) override { m_module.reconfigure(config); }
};

[[noreturn]] void unavailable(const char* kind)
{
    TAMRIX_FAIL("%s module not available in this build", kind);
}

} // namespace

log::Log ProductionFactory::createLog(const log::LogConfig& config)
{
    return log::Log(config);
}

base::SharedPtr<common::Module> ProductionFactory::createSnmp(const snmp::SnmpConfig& config, const log::Log& log,
                                                              mgmt::MgmtModule& mgmt,
                                                              const common::Module* predecessor)
{
    return base::SharedPtr<common::Module>(
        new snmp::SnmpModule(config, log, mgmt, dynamic_cast<const snmp::SnmpModule*>(predecessor)));
}

base::SharedPtr<QueryKind> ProductionFactory::createVelocitor(const velocitor::VelocitorConfig&, const log::Log&,
                                                              const policy::Features&)
{
    unavailable("Velocitor");
}

base::SharedPtr<QueryKind> ProductionFactory::createLdap(const ldap::LdapConfig& config, const log::Log& log)
{
    return base::SharedPtr<QueryKind>(new LdapKind(config, log));
}

base::SharedPtr<SmtpInKind> ProductionFactory::createSmtpIn(mgmt::MgmtModule&, const log::Log&,
                                                            const config::Config&, const SmtpInKind*)
{
    unavailable("SMTP server");
}

base::SharedPtr<base::Virtual> ProductionFactory::createEngine(const sdkpp::Config&)
{
    unavailable("Spam engine");
}

base::SharedPtr<SmtpOutKind> ProductionFactory::createSmtpOut(const smtpout::SmtpOutConfig& config,
                                                              const log::Log& log, mgmt::MgmtModule& mgmt)
{
    return base::SharedPtr<SmtpOutKind>(new RelayKind(config, log, mgmt));
}

base::SharedPtr<FridgeKind> ProductionFactory::createFridge(const log::Log& log,
                                                            base::SharedPtr<mgmt::FridgeRecord> record,
                                                            const fridge::FridgeConfig& config)
{
    return base::SharedPtr<FridgeKind>(new StoreKind(log, record, config));
}

base::SharedPtr<ArbiterKind> ProductionFactory::createArbiter(const Disposition&)
{
    unavailable("Arbiter");
}

base::SharedPtr<WorkerKind> ProductionFactory::createReprocess(::tamrix::fridge::ReprocessQueue&,
                                                               const Disposition&)
{
    unavailable("Reprocessor");
}

} // namespace sorvane
} // namespace tamrix
