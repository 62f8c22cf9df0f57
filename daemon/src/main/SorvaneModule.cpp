/*
 * Builds, wires, starts, stops and checks one generation of the daemon's modules. The constructor
 * creates SNMP, velocitor, LDAP and SMTP-in and links the object after its predecessor. init()
 * creates the engine, relay, fridge, arbiter and reprocessor and hands SMTP-in their proxies and
 * its queries. start() then starts everything, taking over from the predecessor when there is one.
 * shutdown() stops each user before what it uses and leaves a fridge to any later holder, while
 * the destructor only unlinks and releases. monitor() adds up SMTP-in errors and checks the
 * workers and the current generation's servers.
 */
#include "main/SorvaneModule.h"

#include "common/Logging.h"
#include "common/Module.h"
#include "common/Product.h"
#include "libbase/Bindings.h"
#include "libdebug/Exception.h"
#include "liblog/Sink.h"
#include "main/ArbiterKind.h"
#include "main/DaemonLogging.h"
#include "main/FailFridgeProxy.h"
#include "main/FridgeKind.h"
#include "main/ModuleFactory.h"
#include "main/QueryKind.h"
#include "main/SmtpInKind.h"
#include "main/SmtpOutKind.h"
#include "main/WorkerKind.h"
#include "mgmt/MgmtModule.h"
#include "policy/Factory.h"

#include <limits>
#include <string>

namespace tamrix {
namespace sorvane {

namespace {

// Constructions since the process started, failed ones included.
std::uint32_t l_numModules = 0;

// Put into the arbiter's disposition when a generation has no fridge; one object serves every
// generation.
FailFridgeProxy l_failFridgeProxy;

const std::string NAME_SMTP_IN = "SMTP server";
const std::string NAME_LDAP = "LDAP";
const std::string NAME_ARBITER = "Arbiter";
const std::string NAME_REPROCESS = "Reprocessor";
const std::string NAME_VELOCITOR = "Velocitor";
const std::string NAME_SMTP_OUT = "SMTP relay";
const std::string NAME_FRIDGE = "Fridge";
const std::string NAME_SNMP = "SNMP server";

// A module that ended with a failure is not a failure of its generation:
// the failure is logged and the caller goes on.
void waitForModule(common::Module& module, const log::Log& log, const std::string& name)
{
    try {
        module.wait();
    } catch (...) {
        base::Bindings bindings;
        bindings.set(VAR_GENERAL_MODULE, name);
        bindings.set(log::VAR_ERROR, debug::what());
        log.log(ERROR_GENERAL_MODULE_ABORTED, bindings);
    }
}

template <class M>
void stopModule(base::SharedPtr<M>& module, const log::Log& log, const std::string& name)
{
    if (!module.get())
        return;
    // Called through common::Module, so a kind that declares its own shutdown with other
    // parameters, as SMTP-in does, cannot hide this one.
    static_cast<common::Module&>(*module).shutdown();
    waitForModule(*module, log, name);
    // Released only after the wait. The emptied pointer makes a later stop of the same module do
    // nothing.
    module.reset();
}

// A destructor cannot report a module that failed while it went.
template <class M>
void dropModule(base::SharedPtr<M>& module) noexcept
{
    try {
        module.reset();
    } catch (...) {
    }
}

template <class M>
void startModule(const base::SharedPtr<M>& module)
{
    if (module.get())
        module->start();
}

} // namespace

SorvaneModule::SorvaneModule(ModuleFactory& factory, mgmt::MgmtModule& mgmt, const config::Config& config,
                             SorvaneModule* previous)
    : m_modules(factory),
      m_mgmt(mgmt),
      m_config(config),
      m_factory(m_config.policy),
      m_previous(previous),
      m_next(nullptr),
      m_number(++l_numModules),
      m_log(factory.createLog(m_config.log)),
      m_errors(0)
{
    // Set before any module is created from m_log, so they are in place before any module gets the
    // log.
    m_log.bindings().set(common::VAR_GENERAL_VERSION, common::SORVANE_VERSION);
    m_log.bindings().set(common::VAR_GENERAL_SVMODULEID, std::to_string(m_number));

    // With a predecessor, the new SNMP and SMTP-in modules are given the old ones to take their
    // sockets from; the old modules go on running until start().
    if (m_config.isSet.snmp)
        m_snmp = factory.createSnmp(m_config.snmp, m_log, m_mgmt, previous ? previous->m_snmp.get() : nullptr);
    if (!m_config.velocitor.queries.empty()) {
        // The velocitor service may know features this daemon does not offer.
        policy::Features mask;
        for (const policy::Feature feature : {policy::FEATURE_SPAM, policy::FEATURE_VIRUS, policy::FEATURE_OUTBREAK,
                                              policy::FEATURE_FREEZING, policy::FEATURE_HI})
            mask.set(feature);
        m_velocitor = factory.createVelocitor(m_config.velocitor, m_log, mask);
    }
    if (m_config.isSet.ldap)
        m_ldap = factory.createLdap(m_config.ldap, m_log);
    m_smtpIn = factory.createSmtpIn(m_mgmt, m_log, m_config, previous ? previous->m_smtpIn.get() : nullptr);
    // Linked last: a constructor that throws never sets the predecessor's m_next, so the
    // predecessor stays current.
    if (previous)
        previous->m_next = this;
}

SorvaneModule::~SorvaneModule()
{
    // Unlinks in both directions; dropping the last generation makes its predecessor current
    // again, because isCurrent() only tests m_next.
    if (m_previous)
        m_previous->m_next = m_next;
    if (m_next)
        m_next->m_previous = m_previous;
    // Users before what they use: the queries and proxies they hold point
    // into the modules below and into the configuration.
    dropModule(m_smtpIn);
    dropModule(m_ldap);
    dropModule(m_reprocess);
    dropModule(m_arbiter);
    dropModule(m_fridge);
    dropModule(m_smtpOut);
    dropModule(m_velocitor);
    dropModule(m_engine);
    m_log = log::Log();
    dropModule(m_snmp);
}

void SorvaneModule::init()
{
    // Runs before init() creates anything, so a sink check that throws leaves no module of init()
    // built.
    if (m_log.hasSink())
        m_log.sink().check();
    m_engine = m_modules.createEngine(m_config.sdk, m_log);
    m_smtpOut = m_modules.createSmtpOut(m_config.smtpout, m_log, m_mgmt);

    // A lent fridge keeps counting on the record it was built with; a fresh
    // record for it would leave its freezes on the old one and its thaws on
    // the new. The process's first generation makes a record even without
    // fridge, so the statistics have one to show.
    bool lent = false;
    if (m_config.isSet.freezing) {
        // Walks back through older generations and stops at the first fridge; with generation 1
        // holding one and generation 2 running without freezing, generation 3 borrows generation
        // 1's.
        for (SorvaneModule* older = m_previous; older && !m_fridge.get(); older = older->m_previous)
            if (older->m_fridge.get()) {
                m_fridge = older->m_fridge;
                lent = true;
            }
        if (!m_fridge.get())
            m_fridge = m_modules.createFridge(m_log, m_mgmt.createFridge(), m_config.fridge);
    } else if (!m_mgmt.getFridge().get()) {
        m_mgmt.createFridge();
    }

    namespace queries = velocitor::queries;
    // Each query comes from the velocitor service when it is configured for that kind, otherwise
    // from the configuration's policy factory.
    const base::SharedPtr<policy::FeatureQuery> features = queriesOf(queries::FEATURE).createFeatureQuery();
    const base::SharedPtr<policy::MailActionQuery> mailActions =
        queriesOf(queries::MAIL_ACTION).createMailActionQuery();
    const base::SharedPtr<policy::IpBlockQuery> ipBlocks = queriesOf(queries::IP_BLOCK).createIpBlockQuery();

    // The arbiter and the reprocessor share this disposition; it holds the relay's and the
    // fridge's proxies.
    const ModuleFactory::Disposition disposition{*m_engine,
                                                 mailActions,
                                                 features,
                                                 ipBlocks,
                                                 m_smtpOut->proxy(),
                                                 m_fridge.get() ? m_fridge->proxy() : l_failFridgeProxy,
                                                 m_mgmt,
                                                 m_log,
                                                 m_config.arbiter};
    m_arbiter = m_modules.createArbiter(disposition);
    // A reprocessor exists only with a fridge, and it reads from that fridge's outgoing call.
    if (m_fridge.get())
        m_reprocess = m_modules.createReprocess(m_fridge->outCall(), disposition);

    // SMTP-in was created in the constructor but receives its arbiter, relay and queries only now.
    m_smtpIn->setArbiter(m_arbiter->proxy());
    m_smtpIn->setSmtpOut(m_smtpOut->proxy());
    m_smtpIn->setLocalDomainQuery(queriesOf(queries::LOCAL_DOMAIN).createLocalDomainQuery());
    // LDAP answers recipient queries only when it is on and velocitor is not configured for that
    // kind.
    policy::Factory& recipients = m_config.velocitor.queries.isSet(queries::RECIPIENT) || !m_ldap.get()
                                      ? queriesOf(queries::RECIPIENT)
                                      : m_ldap->factory();
    m_smtpIn->setRecipientQuery(recipients.createRecipientQuery());
    m_smtpIn->setBlacklistQuery(queriesOf(queries::BLACKLIST).createBlacklistQuery());
    m_smtpIn->setBatvPolicyQuery(queriesOf(queries::BATV_POLICY).createBatvPolicyQuery());
    m_smtpIn->setTlsPolicyQuery(queriesOf(queries::TLS_POLICY).createTlsPolicyQuery());
    m_smtpIn->setCertificateQuery(queriesOf(queries::CERTIFICATE).createCertificateQuery());
    // Last: the lent fridge is still serving the running generation, which
    // must keep its configuration when this one fails to build.
    if (lent)
        m_fridge->reconfigure(m_config.fridge);
}

policy::Factory& SorvaneModule::queriesOf(velocitor::queries::PacketId kind)
{
    // A kind not set for velocitor falls back to the configuration's factory even while the
    // service exists.
    if (m_velocitor.get() && m_config.velocitor.queries.isSet(kind))
        return m_velocitor->factory();
    return m_factory;
}

void SorvaneModule::start()
{
    m_log << common::INFO_MODULE_START;
    // The first generation has nothing to hand over and starts every module it has.
    if (!m_previous) {
        startModule(m_snmp);
        startModule(m_velocitor);
        startModule(m_smtpOut);
        startModule(m_arbiter);
        startModule(m_reprocess);
        startModule(m_fridge);
        startModule(m_ldap);
        startModule(m_smtpIn);
        return;
    }

    SorvaneModule& previous = *m_previous;
    // The old SNMP and LDAP modules are shut down here, not waited for or released; the old
    // generation's own shutdown() does that later.
    if (previous.m_snmp.get())
        previous.m_snmp->shutdown();
    startModule(m_snmp);
    // A lent fridge is already running under an earlier generation and is not started a second
    // time.
    if (m_fridge.get() && !earlierHoldsFridge())
        m_fridge->start();
    startModule(m_velocitor);
    startModule(m_smtpOut);
    // Two reprocessors must never serve one fridge's queue.
    if (previous.m_reprocess.get()) {
        previous.m_reprocess->shutdown();
        // Waited for on the old generation's log. The reset makes that generation's later
        // shutdown() skip its reprocessor.
        waitForModule(*previous.m_reprocess, previous.m_log, NAME_REPROCESS);
        previous.m_reprocess.reset();
    }
    startModule(m_reprocess);
    startModule(m_arbiter);
    if (previous.m_ldap.get())
        previous.m_ldap->shutdown();
    startModule(m_ldap);
    // The old server lets its open connections finish on the shared sockets.
    if (previous.m_smtpIn.get())
        previous.m_smtpIn->shutdown(server::SHUTDOWN_LISTENERS);
    startModule(m_smtpIn);
}

void SorvaneModule::shutdown()
{
    m_log << common::INFO_MODULE_SHUTDOWN;
    // SMTP-in holds the arbiter's and relay's proxies, and the arbiter holds the relay's and
    // fridge's, so each is stopped before what it holds.
    stopModule(m_smtpIn, m_log, NAME_SMTP_IN);
    stopModule(m_ldap, m_log, NAME_LDAP);
    stopModule(m_arbiter, m_log, NAME_ARBITER);
    stopModule(m_reprocess, m_log, NAME_REPROCESS);
    stopModule(m_velocitor, m_log, NAME_VELOCITOR);
    stopModule(m_smtpOut, m_log, NAME_SMTP_OUT);
    // Only the last holder stops a shared fridge: with generations 1 and 2 sharing one, generation
    // 1's shutdown leaves it running and generation 2's stops it.
    if (!laterHoldsFridge())
        stopModule(m_fridge, m_log, NAME_FRIDGE);
    stopModule(m_snmp, m_log, NAME_SNMP);
    m_log << common::INFO_MODULE_SHUTDOWN_COMPLETE;
}

bool SorvaneModule::earlierHoldsFridge() const
{
    for (const SorvaneModule* older = m_previous; older; older = older->m_previous)
        if (older->m_fridge.get())
            return true;
    return false;
}

bool SorvaneModule::laterHoldsFridge() const
{
    for (const SorvaneModule* newer = m_next; newer; newer = newer->m_next)
        if (newer->m_fridge.get())
            return true;
    return false;
}

bool SorvaneModule::monitor() const
{
    // errors() counts only since its previous call, so each pass adds the new count to m_errors,
    // which is mutable for this const method.
    const std::uint32_t found = errors();
    bool healthy = true;
    if (found > 0) {
        // Saturating: a total that wrapped round would look healthy again.
        const std::uint32_t room = std::numeric_limits<std::uint32_t>::max() - m_errors;
        // With m_errors at 4294967290 and found at 10, room is 5 and the total stops at
        // 4294967295.
        m_errors += found < room ? found : room;
        base::Bindings bindings;
        bindings.set(VAR_GENERAL_NERRORS, std::to_string(found));
        m_log.log(ERROR_GENERAL_NERRORS, bindings);
        // A total of 1024 is healthy, 1025 is not; the total never goes down, so once broken the
        // generation stays broken.
        healthy = m_errors <= ERROR_LIMIT;
    }
    // The reprocessor is checked only when the arbiter is absent or alive; a dead worker in either
    // module breaks the generation.
    if (m_arbiter.get() && !m_arbiter->isAlive())
        healthy = false;
    else if (m_reprocess.get() && !m_reprocess->isAlive())
        healthy = false;
    // Only the current generation needs a live SMTP server and fridge; a draining one, whose
    // listeners are shut, is judged by errors and workers alone.
    if (isCurrent())
        healthy = healthy && isAlive();
    return healthy;
}

bool SorvaneModule::isAlive() const
{
    // A generation without SMTP-in is never alive; a missing fridge does not count against it.
    return m_smtpIn.get() && m_smtpIn->isAlive() && (!m_fridge.get() || m_fridge->isAlive());
}

std::uint32_t SorvaneModule::errors() const
{
    return m_smtpIn.get() ? m_smtpIn->errors() : 0;
}

} // namespace sorvane
} // namespace tamrix
