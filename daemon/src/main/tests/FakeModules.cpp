/*
 * Provides the test fakes: a mutex-guarded CallLog of text lines, a log sink that copies every
 * message into it, fake modules for each kind the factory builds, and the FakeFactory that creates
 * them. Every create method first calls creating(), which may throw, and then made(), which names
 * the module and applies the factory's bornDead and startFailures sets to that name's FakeState
 * before the fake is built over it. Each fake records start, shutdown, wait and drain calls in the
 * shared CallLog and reads its answers from its FakeState. The proxies the fakes hand out fail
 * through TAMRIX_FAIL when called, and query factories return null queries but log who asked.
 */
#include "FakeModules.h"

#include "arbiter/ArbiterProxy.h"
#include "common/Logging.h"
#include "fridge/FridgeProxy.h"
#include "libdebug/Assert.h"
#include "liblog/Log.h"
#include "liblog/LogConfig.h"
#include "liblog/Sink.h"
#include "liblog/SinkConfig.h"
#include "main/ArbiterKind.h"
#include "main/FridgeKind.h"
#include "main/QueryKind.h"
#include "main/SmtpInKind.h"
#include "main/SmtpOutKind.h"
#include "main/WorkerKind.h"
#include "policy/Factory.h"
#include "smtpout/SmtpOutProxy.h"

#include <algorithm>
#include <stdexcept>

namespace tamrix {
namespace sorvane {
namespace test {

void CallLog::add(const std::string& line)
{
    // Fakes on module threads and the sink may add lines at the same time, so the lock makes
    // m_lines follow the order in which callers took it.
    std::lock_guard<std::mutex> guard(m_mutex);
    m_lines.push_back(line);
}

// Returns a copy taken under the lock, so callers can iterate it while other threads keep adding
// lines.
std::vector<std::string> CallLog::lines() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_lines;
}

// Works on one snapshot from lines(). The break keeps a line from being added twice when several
// prefixes match: prefixes {"start ", "st"} and line "start smtpin#1" give one entry. A line
// shorter than a prefix compares unequal. An empty prefix matches every line, and an empty prefix
// list returns nothing.
std::vector<std::string> CallLog::only(const std::vector<std::string>& prefixes) const
{
    std::vector<std::string> result;
    for (const std::string& line : lines())
        for (const std::string& prefix : prefixes)
            if (line.compare(0, prefix.size(), prefix) == 0) {
                result.push_back(line);
                break;
            }
    return result;
}

// Matches whole lines only, on a snapshot, so "start smtpin" does not match "start smtpin#1".
bool CallLog::contains(const std::string& line) const
{
    const std::vector<std::string> all = lines();
    return std::find(all.begin(), all.end(), line) != all.end();
}

void CallLog::clear()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_lines.clear();
}

namespace {

// Configured with Range::ALL so that no message is filtered out here. write drops the level and
// keeps only the text, prefixed "log ".
class CallSink : public log::Sink {
public:
    explicit CallSink(CallLog& calls) : log::Sink(log::SinkConfig(log::Range::ALL)), m_calls(calls) {}
    void check() override {}
    void write(log::levels::Level, const std::string& text) override { m_calls.add("log " + text); }

private:
    CallLog& m_calls;
};

// Base of every fake module. m_state refers to the FakeState that the factory owns by name, so a
// test can change the answers of a module that is already running.
template <class Kind>
class FakeOf : public Kind {
public:
    FakeOf(CallLog& calls, const std::string& name, FakeState& state) : m_calls(calls), m_name(name), m_state(state)
    {
    }
    void start() override
    {
        // The call is recorded before the throw, so a failing start still shows up as "start
        // <name>" in the log.
        m_calls.add("start " + m_name);
        if (!m_state.failStart.empty())
            throw std::runtime_error(m_state.failStart);
    }
    // A kind's own shutdown overloads (the inbound one's modes) stay visible.
    using Kind::shutdown;
    // Only records the call; the plain fake does nothing else on shutdown.
    void shutdown() override { m_calls.add("shutdown " + m_name); }
    void wait() override
    {
        // Like start, the call is recorded first and then fails with failWait when that text is
        // non-empty.
        m_calls.add("wait " + m_name);
        if (!m_state.failWait.empty())
            throw std::runtime_error(m_state.failWait);
    }

protected:
    CallLog& m_calls;
    const std::string m_name;
    FakeState& m_state;
};

// Records which module made which query; the queries themselves are null,
// as no fake asks them.
class FakeQueries : public policy::Factory {
public:
    // m_owner is the name of the module that owns this factory, so each line reads like "query
    // recipients from velocitor#1".
    FakeQueries(CallLog& calls, const std::string& owner) : m_calls(calls), m_owner(owner) {}
    base::SharedPtr<policy::BatvPolicyQuery> createBatvPolicyQuery() override { return made("batv"); }
    base::SharedPtr<policy::BlacklistQuery> createBlacklistQuery() override { return made("blacklists"); }
    base::SharedPtr<policy::FeatureQuery> createFeatureQuery() override { return made("features"); }
    base::SharedPtr<policy::LocalDomainQuery> createLocalDomainQuery() override { return made("localdomains"); }
    base::SharedPtr<policy::MailActionQuery> createMailActionQuery() override { return made("mailactions"); }
    base::SharedPtr<policy::RecipientQuery> createRecipientQuery() override { return made("recipients"); }
    base::SharedPtr<policy::TlsPolicyQuery> createTlsPolicyQuery() override { return made("tlspolicy"); }
    base::SharedPtr<policy::CertificateQuery> createCertificateQuery() override { return made("certificates"); }
    base::SharedPtr<policy::IpBlockQuery> createIpBlockQuery() override { return made("ipblock"); }

private:
    struct Null {
        // The templated conversion lets the single made() serve all nine return types, each
        // getting an empty SharedPtr of its own query type.
        template <class T>
        operator base::SharedPtr<T>() const
        {
            return base::SharedPtr<T>();
        }
    };
    Null made(const std::string& kind)
    {
        m_calls.add("query " + kind + " from " + m_owner);
        return Null();
    }

    CallLog& m_calls;
    const std::string m_owner;
};

class FakeQueryModule : public FakeOf<QueryKind> {
public:
    // Passes the module's own name as the owner of its query factory.
    FakeQueryModule(CallLog& calls, const std::string& name, FakeState& state)
        : FakeOf(calls, name, state), m_queries(calls, name)
    {
    }
    policy::Factory& factory() override { return m_queries; }

private:
    FakeQueries m_queries;
};

class FakeSmtpIn : public FakeOf<SmtpInKind> {
public:
    using FakeOf::FakeOf;
    ~FakeSmtpIn() override
    {
        // Drops the queries this module was handed, so once the module is destroyed its state no
        // longer keeps them alive and a test reading it sees empty pointers.
        m_state.localDomains.reset();
        m_state.recipients.reset();
    }
    using FakeOf::shutdown;
    void shutdown(server::ShutdownMode mode) override
    {
        // SHUTDOWN_ALL goes through the plain shutdown and logs "shutdown <name>". Any other mode
        // only logs "drain <name>".
        if (mode == server::SHUTDOWN_ALL)
            shutdown();
        else
            m_calls.add("drain " + m_name);
    }
    bool isAlive() const override { return m_state.alive; }
    std::uint32_t errors() const override
    {
        // Reads and resets: after one call returns 3, the next returns 0 until a test sets errors
        // again. Writing is allowed in a const method because m_state is a reference.
        const std::uint32_t found = m_state.errors;
        m_state.errors = 0;
        return found;
    }
    void setArbiter(arbiter::ArbiterProxy&) override {}
    void setSmtpOut(smtpout::SmtpOutProxy&) override {}
    void setLocalDomainQuery(base::SharedPtr<policy::LocalDomainQuery> query) override
    {
        // Stored so a test can ask the query that the query module produced.
        m_state.localDomains = query;
    }
    void setRecipientQuery(base::SharedPtr<policy::RecipientQuery> query) override { m_state.recipients = query; }
    void setBlacklistQuery(base::SharedPtr<policy::BlacklistQuery>) override {}
    void setBatvPolicyQuery(base::SharedPtr<policy::BatvPolicyQuery>) override {}
    void setTlsPolicyQuery(base::SharedPtr<policy::TlsPolicyQuery>) override {}
    void setCertificateQuery(base::SharedPtr<policy::CertificateQuery>) override {}
};

// Handed on to the fake arbiters, which never relay.
class NoRelays : public smtpout::SmtpOutProxy {
public:
    void execute(smtp::SmtpTransaction&, const std::string&) override { TAMRIX_FAIL("no relay in the fakes"); }
    void execute(smtp::SmtpTransaction&, const net::HostPort&) override { TAMRIX_FAIL("no relay in the fakes"); }
    base::SharedPtr<smtp::SmtpClientPool> create(const common::SmtpOutPoolConfig&, net::SocketFactory&) override
    {
        TAMRIX_FAIL("no relay in the fakes");
    }
};

class FakeSmtpOut : public FakeOf<SmtpOutKind> {
public:
    using FakeOf::FakeOf;
    // The relay proxy handed to others; any call on it fails.
    smtpout::SmtpOutProxy& proxy() override { return m_relays; }

private:
    NoRelays m_relays;
};

class NoFreezing : public fridge::FridgeProxy {
public:
    void freeze(const std::string&, const smtp::SmtpEnvelope&, const mime::Email&, const base::Timeout&) override
    {
        TAMRIX_FAIL("the fake fridge freezes nothing");
    }
};

class FakeFridge : public FakeOf<FridgeKind> {
public:
    FakeFridge(CallLog& calls, const std::string& name, FakeState& state)
        : FakeOf(calls, name, state)
    {
    }
    // Any freeze through this proxy fails. outCall hands out the queue the fake owns.
    fridge::FridgeProxy& proxy() override { return m_proxy; }
    ::tamrix::fridge::ReprocessQueue& outCall() override { return m_queue; }
    bool isAlive() const override { return m_state.alive; }
    void reconfigure(const fridge::FridgeConfig&) override { m_calls.add("reconfigure " + m_name); }

private:
    NoFreezing m_proxy;
    ::tamrix::fridge::ReprocessQueue m_queue;
};

class FakeWorkers : public FakeOf<WorkerKind> {
public:
    using FakeOf::FakeOf;
    // Liveness comes only from the state, so a test flips alive to simulate a dead worker module.
    bool isAlive() const override { return m_state.alive; }
};

class NoDecision : public arbiter::ArbiterProxy {
public:
    arbiter::ArbiterStatus process(const smtp::SmtpEnvelope&, io::SpoolDevice&, smtp::SmtpResponse&) override
    {
        TAMRIX_FAIL("the fake arbiter decides nothing");
    }
};

class FakeArbiter : public FakeOf<ArbiterKind> {
public:
    using FakeOf::FakeOf;
    ~FakeArbiter() override
    {
        // Releases the arbiter's queries with the module, as the inbound fake does for its own.
        m_state.features.reset();
        m_state.mailActions.reset();
        m_state.ipBlocks.reset();
    }
    bool isAlive() const override { return m_state.alive; }
    arbiter::ArbiterProxy& proxy() override { return m_proxy; }

private:
    NoDecision m_proxy;
};

// Has no behaviour; the engine fake only gives each generation an object of its own.
class FakeEngine : public base::Virtual {
};

} // namespace

// calls is declared before m_sink, so it is already constructed when the sink takes its reference.
FakeFactory::FakeFactory() : m_sink(new CallSink(calls)) {}

FakeFactory::~FakeFactory() = default;

FakeState& FakeFactory::state(const std::string& name)
{
    // operator[] inserts an empty pointer for a new name, which is then filled. The FakeState
    // lives on the heap and entries are never erased, so returned references stay valid. A test
    // may set a state before its module exists.
    base::SharedPtr<FakeState>& state = m_states[name];
    if (!state.get())
        state = base::make_shared<FakeState>();
    return *state;
}

std::string FakeFactory::name(const std::string& kind, const log::Log& log)
{
    // Kind "smtpin" with binding value "2" gives "smtpin#2".
    return kind + "#" + log.bindings().get(common::VAR_GENERAL_SVMODULEID);
}

void FakeFactory::creating(const std::string& kind)
{
    // A failing check throws before the count is raised, so refused attempts are not counted. With
    // createLimit["smtpin"] = 1, the first call sees 0 < 1 and passes; the second sees 1 >= 1 and
    // throws. failCreate refuses even when a limit is set.
    const std::map<std::string, unsigned int>::const_iterator limit = createLimit.find(kind);
    if (failCreate.count(kind) || (limit != createLimit.end() && m_created[kind] >= limit->second))
        throw std::runtime_error("cannot build " + kind);
    ++m_created[kind];
}

std::string FakeFactory::made(const std::string& kind, const log::Log& log)
{
    const std::string module = name(kind, log);
    // Applied to the state before the fake is constructed, so the module answers this way from its
    // first call. The state outlives the module, and a later module of the same name inherits it.
    // alive is only ever set false here.
    if (bornDead.count(kind))
        state(module).alive = false;
    if (startFailures.count(kind))
        state(module).failStart = startFailures[kind];
    return module;
}

log::Log FakeFactory::createLog(const log::LogConfig& config)
{
    // By default the log goes through the shared call sink with the configured message and section
    // settings, so log lines interleave with module calls.
    if (realLogs)
        return log::Log(config);
    return log::Log(m_sink, config.messages, config.sections);
}

base::SharedPtr<common::Module> FakeFactory::createSnmp(const snmp::SnmpConfig&, const log::Log& log,
                                                       mgmt::MgmtModule&, const common::Module* predecessor)
{
    creating("snmp");
    const std::string module = made("snmp", log);
    // Appends " taking over" when a predecessor is handed in, e.g. "new snmp#2 taking over".
    calls.add("new " + module + (predecessor ? " taking over" : ""));
    return base::SharedPtr<common::Module>(new FakeOf<common::Module>(calls, module, state(module)));
}

base::SharedPtr<QueryKind> FakeFactory::createVelocitor(const velocitor::VelocitorConfig&, const log::Log& log,
                                                        const policy::Features& features)
{
    // creating() runs first, so velocitorFeatures changes only when the create succeeds.
    creating("velocitor");
    velocitorFeatures = features;
    const std::string module = made("velocitor", log);
    return base::SharedPtr<QueryKind>(new FakeQueryModule(calls, module, state(module)));
}

base::SharedPtr<QueryKind> FakeFactory::createLdap(const ldap::LdapConfig&, const log::Log& log)
{
    creating("ldap");
    const std::string module = made("ldap", log);
    return base::SharedPtr<QueryKind>(new FakeQueryModule(calls, module, state(module)));
}

base::SharedPtr<SmtpInKind> FakeFactory::createSmtpIn(mgmt::MgmtModule&, const log::Log& log,
                                                      const config::Config&, const SmtpInKind* predecessor)
{
    creating("smtpin");
    // A successor may take over only from a live inbound module. A test that marks the old one
    // dead and then reloads trips this assertion.
    if (predecessor)
        TAMRIX_ASSERT(predecessor->isAlive());
    const std::string module = made("smtpin", log);
    calls.add("new " + module + (predecessor ? " taking over" : ""));
    return base::SharedPtr<SmtpInKind>(new FakeSmtpIn(calls, module, state(module)));
}

base::SharedPtr<base::Virtual> FakeFactory::createEngine(const sdkpp::Config&, const log::Log&)
{
    // Counted and refusable like the others, but has no name, state or log line.
    creating("engine");
    return base::SharedPtr<base::Virtual>(new FakeEngine);
}

base::SharedPtr<SmtpOutKind> FakeFactory::createSmtpOut(const smtpout::SmtpOutConfig&, const log::Log& log,
                                                        mgmt::MgmtModule&)
{
    creating("smtpout");
    const std::string module = made("smtpout", log);
    return base::SharedPtr<SmtpOutKind>(new FakeSmtpOut(calls, module, state(module)));
}

base::SharedPtr<FridgeKind> FakeFactory::createFridge(const log::Log& log, base::SharedPtr<mgmt::FridgeRecord> record,
                                                      const fridge::FridgeConfig&)
{
    creating("fridge");
    const std::string module = made("fridge", log);
    // Keyed by module name, so a rebuilt fridge with the same name replaces the entry.
    fridgeRecords[module] = record;
    calls.add("new " + module);
    return base::SharedPtr<FridgeKind>(new FakeFridge(calls, module, state(module)));
}

base::SharedPtr<ArbiterKind> FakeFactory::createArbiter(const Disposition& disposition)
{
    creating("arbiter");
    const std::string module = made("arbiter", disposition.log);
    // Stores the address of the proxy inside the disposition, not a copy.
    arbiterFridges[module] = &disposition.fridge;
    FakeState& given = state(module);
    // Copied into the state before the fake exists, so a test can use the queries right after the
    // create.
    given.features = disposition.features;
    given.mailActions = disposition.mailActions;
    given.ipBlocks = disposition.ipBlocks;
    return base::SharedPtr<ArbiterKind>(new FakeArbiter(calls, module, state(module)));
}

base::SharedPtr<WorkerKind> FakeFactory::createReprocess(::tamrix::fridge::ReprocessQueue&,
                                                         const Disposition& disposition)
{
    // The queue is ignored; the fake only reports liveness from its state.
    creating("reprocess");
    const std::string module = made("reprocess", disposition.log);
    return base::SharedPtr<WorkerKind>(new FakeWorkers(calls, module, state(module)));
}

} // namespace test
} // namespace sorvane
} // namespace tamrix

