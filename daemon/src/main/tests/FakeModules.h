// Fakes of every module kind for the tests of the generations and their
// manager. Every fake writes its calls into one shared CallLog ("start
// smtpin#2", "drain smtpin#1", "wait fridge#1"), and so does the log the
// factory makes (each line as "log <text>"), so one list shows the order of
// module calls and log lines together. A module is named by its kind and
// its generation's number; its FakeState, reachable by that name from the
// factory, sets what it answers (alive, errors, a failing start or wait).
#pragma once

#include "libbase/SharedPtr.h"
#include "main/ModuleFactory.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tamrix {
namespace log {
class Sink;
}
namespace sorvane {
namespace policy {
class FeatureQuery;
class IpBlockQuery;
class LocalDomainQuery;
class MailActionQuery;
class RecipientQuery;
} // namespace policy
namespace test {

class CallLog {
public:
    void add(const std::string& line);
    std::vector<std::string> lines() const;
    // The lines that start with one of the prefixes, in order.
    std::vector<std::string> only(const std::vector<std::string>& prefixes) const;
    bool contains(const std::string& line) const;
    void clear();

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines; // guarded by m_mutex
};

struct FakeState {
    bool alive = true;
    std::uint32_t errors = 0;
    // Non-empty: the failure text of the call.
    std::string failStart;
    std::string failWait;
    // The queries the module was handed, kept while it lives, so that a test
    // can ask those a real query module made.
    base::SharedPtr<policy::LocalDomainQuery> localDomains;
    base::SharedPtr<policy::RecipientQuery> recipients;
    base::SharedPtr<policy::FeatureQuery> features;
    base::SharedPtr<policy::MailActionQuery> mailActions;
    base::SharedPtr<policy::IpBlockQuery> ipBlocks;
};

class FakeFactory : public ModuleFactory {
public:
    FakeFactory();
    ~FakeFactory() override;

    CallLog calls;
    // Kinds whose create operation fails ("smtpin", "arbiter", ...).
    std::set<std::string> failCreate;
    // Kinds whose create operation succeeds only so many times.
    std::map<std::string, unsigned int> createLimit;
    // Kinds whose modules are made dead (not alive).
    std::set<std::string> bornDead;
    // Kinds whose modules fail their start with the text.
    std::map<std::string, std::string> startFailures;
    // The logs the configuration describes instead of the call log.
    bool realLogs = false;

    // The state of a module ("smtpin#2"), made on first use.
    FakeState& state(const std::string& name);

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

    // The velocitor feature mask of the last velocitor module made.
    policy::Features velocitorFeatures;
    // The fridge record each fridge was built with, by name.
    std::map<std::string, base::SharedPtr<mgmt::FridgeRecord>> fridgeRecords;
    // The fridge proxy each arbiter was given, by name.
    std::map<std::string, fridge::FridgeProxy*> arbiterFridges;

private:
    std::string name(const std::string& kind, const log::Log& log);
    void creating(const std::string& kind);
    std::string made(const std::string& kind, const log::Log& log);

    std::map<std::string, base::SharedPtr<FakeState>> m_states;
    std::map<std::string, unsigned int> m_created;
    base::SharedPtr<log::Sink> m_sink;
};

} // namespace test
} // namespace sorvane
} // namespace tamrix
