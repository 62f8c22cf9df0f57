/*
 * Implements each create operation by wrapping the real module in a small adapter derived from its
 * kind's interface. KindOf holds the module by value and forwards start, shutdown and wait, and
 * each subclass forwards the rest of its kind's calls one to one. Every operation returns its
 * adapter behind a SharedPtr to the kind. Predecessors and the engine arrive as base types, so
 * their concrete modules are recovered with dynamic_cast: a predecessor of another type counts as
 * none, while an engine of another type throws.
 */
#include "main/ProductionFactory.h"

#include "config/Config.h"
#include "fridge/FridgeModule.h"
#include "ldap/LdapModule.h"
#include "liblog/Log.h"
#include "main/FridgeKind.h"
#include "main/QueryKind.h"
#include "main/SmtpInKind.h"
#include "main/SmtpOutKind.h"
#include "main/ArbiterKind.h"
#include "arbiter/ArbiterModule.h"
#include "arbiter/ReprocessModule.h"
#include "mgmt/FridgeRecord.h"
#include "sdk/GenerationEngine.h"
#include "smtpin/ProtocolFactory.h"
#include "smtpin/SmtpInModule.h"
#include "smtpout/SmtpOutModule.h"
#include "snmp/SnmpModule.h"
#include "velocitor/VelocitorModule.h"

#include <cstdint>
#include <utility>

namespace tamrix {
namespace sorvane {

namespace {

// A real module behind the interface of its kind.
template <class Kind, class M>
class KindOf : public Kind {
public:
    // Hands every argument on to M's constructor unchanged, so each create call below must pass
    // them in the order that constructor takes.
    template <class... Args>
    explicit KindOf(Args&&... args) : m_module(std::forward<Args>(args)...)
    {
    }
    // Lifecycle calls go straight to the module, and any exception the module throws passes
    // through unchanged.
    void start() override { m_module.start(); }
    // A kind's own shutdown overloads (the inbound one's modes) stay visible.
    using Kind::shutdown;
    void shutdown() override { m_module.shutdown(); }
    void wait() override { m_module.wait(); }

protected:
    // Held by value: the module is built and destroyed with its adapter, so the proxies and
    // factories it returns live as long as the adapter does.
    M m_module;
};

class LdapKind : public KindOf<QueryKind, ldap::LdapModule> {
public:
    using KindOf::KindOf;
    policy::Factory& factory() override { return m_module.factory(); }
};

class PolicyServiceKind : public KindOf<QueryKind, velocitor::VelocitorModule> {
public:
    using KindOf::KindOf;
    policy::Factory& factory() override { return m_module.factory(); }
};

class InboundKind : public KindOf<SmtpInKind, smtpin::SmtpInModule> {
public:
    using KindOf::KindOf;
    using KindOf::shutdown;
    // The mode is passed through; shutdown() with no argument goes to KindOf, which calls the
    // module's own shutdown().
    void shutdown(server::ShutdownMode mode) override { m_module.shutdown(mode); }
    bool isAlive() const override { return m_module.isAlive(); }
    // Clamps the module's int count to the unsigned range: -1 gives 0, and 4 gives 4.
    std::uint32_t errors() const override
    {
        const int found = m_module.errors();
        return found > 0 ? static_cast<std::uint32_t>(found) : 0;
    }
    void setArbiter(arbiter::ArbiterProxy& proxy) override { m_module.setArbiter(proxy); }
    void setSmtpOut(smtpout::SmtpOutProxy& proxy) override { m_module.setSmtpOut(proxy); }
    void setLocalDomainQuery(base::SharedPtr<policy::LocalDomainQuery> query) override
    {
        m_module.setLocalDomainQuery(std::move(query));
    }
    void setRecipientQuery(base::SharedPtr<policy::RecipientQuery> query) override
    {
        m_module.setRecipientQuery(std::move(query));
    }
    void setBlacklistQuery(base::SharedPtr<policy::BlacklistQuery> query) override
    {
        m_module.setBlacklistQuery(std::move(query));
    }
    void setBatvPolicyQuery(base::SharedPtr<policy::BatvPolicyQuery> query) override
    {
        m_module.setBatvPolicyQuery(std::move(query));
    }
    void setTlsPolicyQuery(base::SharedPtr<policy::TlsPolicyQuery> query) override
    {
        m_module.setTlsPolicyQuery(std::move(query));
    }
    void setCertificateQuery(base::SharedPtr<policy::CertificateQuery> query) override
    {
        m_module.setCertificateQuery(std::move(query));
    }

    // The module a successor takes the listening sockets from.
    static const smtpin::SmtpInModule* moduleOf(const SmtpInKind* kind)
    {
        // A null predecessor, or one this factory did not make (such as a test fake), yields
        // nullptr, the same as having no predecessor.
        const InboundKind* inbound = dynamic_cast<const InboundKind*>(kind);
        return inbound ? &inbound->m_module : nullptr;
    }
};

class RelayKind : public KindOf<SmtpOutKind, smtpout::SmtpOutModule> {
public:
    using KindOf::KindOf;
    // Each proxy accessor returns the module's own proxy, valid while this adapter exists.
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

class ArbiterWorkers : public KindOf<ArbiterKind, arbiter::ArbiterModule> {
public:
    using KindOf::KindOf;
    arbiter::ArbiterProxy& proxy() override { return m_module.proxy(); }
    bool isAlive() const override { return m_module.isAlive(); }
};

class ReprocessWorkers : public KindOf<WorkerKind, arbiter::ReprocessModule> {
public:
    using KindOf::KindOf;
    bool isAlive() const override { return m_module.isAlive(); }
};

// A checked cast: an engine of another factory fails here instead of
// scanning through the wrong object.
arbiter::SdkProxyFactory adaptersOf(const ModuleFactory::Disposition& disposition)
{
    // The reference cast throws std::bad_cast on a mismatch, which leaves createArbiter or
    // createReprocess before any worker is built.
    return dynamic_cast<sdk::GenerationEngine&>(disposition.engine).proxyFactory();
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
    // The pointer cast turns a null predecessor, or a module that is not an SNMP module, into
    // nullptr.
    return base::SharedPtr<common::Module>(
        new snmp::SnmpModule(config, log, mgmt, dynamic_cast<const snmp::SnmpModule*>(predecessor)));
}

base::SharedPtr<QueryKind> ProductionFactory::createVelocitor(const velocitor::VelocitorConfig& config,
                                                              const log::Log& log, const policy::Features& features)
{
    return base::SharedPtr<QueryKind>(new PolicyServiceKind(config, log, features));
}

base::SharedPtr<QueryKind> ProductionFactory::createLdap(const ldap::LdapConfig& config, const log::Log& log)
{
    return base::SharedPtr<QueryKind>(new LdapKind(config, log));
}

base::SharedPtr<SmtpInKind> ProductionFactory::createSmtpIn(mgmt::MgmtModule& mgmt, const log::Log& log,
                                                            const config::Config& config,
                                                            const SmtpInKind* predecessor)
{
    // Whether TLS material may be reloaded depends on the general and daemon sections; the module
    // itself only gets the smtpin section.
    const bool reloadTls = smtpin::ProtocolFactory::mayReloadTls(config.general.alwaysReload, config.daemon);
    return base::SharedPtr<SmtpInKind>(
        new InboundKind(mgmt, log, config.smtpin, reloadTls, InboundKind::moduleOf(predecessor)));
}

base::SharedPtr<base::Virtual> ProductionFactory::createEngine(const sdkpp::Config& config, const log::Log& log)
{
    // Returned as base::Virtual; only adaptersOf looks inside it again.
    return base::SharedPtr<base::Virtual>(new sdk::GenerationEngine(config, log));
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

base::SharedPtr<ArbiterKind> ProductionFactory::createArbiter(const Disposition& disposition)
{
    // Builds the arbiter's module from the engine's adapters followed by the disposition's fields
    // in declaration order, leaving out the engine itself.
    return base::SharedPtr<ArbiterKind>(new ArbiterWorkers(
        adaptersOf(disposition), disposition.mailActions, disposition.features, disposition.ipBlocks,
        disposition.smtpOut, disposition.fridge, disposition.mgmt, disposition.log, disposition.config));
}

base::SharedPtr<WorkerKind> ProductionFactory::createReprocess(::tamrix::fridge::ReprocessQueue& queue,
                                                               const Disposition& disposition)
{
    // Takes the same arguments as the arbiter with the reprocess queue in front, so both workers
    // of a generation scan through the same engine and use the same proxies and queries.
    return base::SharedPtr<WorkerKind>(new ReprocessWorkers(
        queue, adaptersOf(disposition), disposition.mailActions, disposition.features, disposition.ipBlocks,
        disposition.smtpOut, disposition.fridge, disposition.mgmt, disposition.log, disposition.config));
}

} // namespace sorvane
} // namespace tamrix
