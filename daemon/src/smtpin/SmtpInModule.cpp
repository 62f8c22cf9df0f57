/*
 * Builds and runs one generation of the inbound SMTP service. The members are initialised in
 * declaration order, and that order is relied on. The connection-limited settings come first, then
 * the spooler. The factory is built next and is handed the spooler and the limit. The server comes
 * last and shares both the settings and the factory, so reordering the member declarations would
 * hand out unbuilt objects. start() runs the server on a thread and wait() drops that thread
 * handle. The set... calls only forward the policy queries and proxies to the factory the server
 * uses.
 */
#include "smtpin/SmtpInModule.h"

#include "common/Logging.h"
#include "libbase/Bindings.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libio/Spooler.h"
#include "liblog/Catalogue.h"
#include "liblog/Level.h"
#include "libsmtp/SmtpLogging.h"
#include "libnet/Socket.h"
#include "libnet/SocketDecorator.h"
#include "libserver/ScheduledServer.h"
#include "libthread/Thread.h"
#include "mgmt/MgmtModule.h"
#include "mgmt/SmtpServiceInRecord.h"
#include "mgmt/SocketWrapper.h"
#include "smtpin/ProtocolFactory.h"
#include "smtpin/SmtpInConfig.h"

#include <sys/resource.h>

#include <algorithm>
#include <limits>

namespace tamrix {
namespace sorvane {
namespace smtpin {

// Binds the derived limit, the open-file limit it came from and the module id.
TAMRIX_LOG_MESSAGE(NOTICE_SMTP_CONNECTION_LIMIT, smtp::logging::LOG_SECTION_SMTP, log::levels::NOTICE,
                   "SMTP server accepts at most %(" + VAR_SMTP_CONNECTION_LIMIT +
                       ") connections, derived from the open-file limit %(" + VAR_SMTP_OPEN_FILES +
                       ") (module #%(" + common::VAR_GENERAL_SVMODULEID + "))");

namespace {

// No limit reads as the largest number.
std::uint64_t openFileLimit()
{
    rlimit limit;
    // A failed call and an unlimited soft limit both give the largest value.
    // derivedConnectionLimit then clips to the 32-bit maximum: own = 256, and (max - 256) / 2
    // becomes 4294967295.
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
        return std::numeric_limits<std::uint64_t>::max();
    return limit.rlim_cur;
}

// A client left in the backlog would wait for its greeting for as long as
// the service is full: it is told at once to come back later.
server::ServerConfig limited(const server::ServerConfig& configured)
{
    server::ServerConfig settings = configured;
    // Set whether the limit is configured or derived.
    settings.refuseOverLimit = true;
    // 0 means no limit was configured.
    if (settings.maxConnections == 0)
        settings.maxConnections = SmtpInModule::derivedConnectionLimit(openFileLimit());
    return settings;
}

// Counts each accepted socket as an open connection of its listening
// address for as long as the socket lives; a socket it cannot count goes
// on unwrapped.
class SocketDecorator : public net::SocketDecorator {
public:
    explicit SocketDecorator(mgmt::MgmtModule& mgmt) : m_mgmt(mgmt) {}

    base::SharedPtr<net::Socket> apply(base::SharedPtr<net::Socket> socket) override
    {
        try {
            // The record is looked up by the socket's local address, which is the listening
            // address the constructor registered.
            base::SharedPtr<mgmt::SmtpServiceInRecord> record = m_mgmt.getServiceIn(socket->localAddress());
            TAMRIX_ASSERT(!record.empty());
            return base::make_shared<mgmt::SocketWrapper>(socket, record);
        } catch (...) {
            // Any failure, the lookup included, leaves the connection served but uncounted.
            return socket;
        }
    }

private:
    mgmt::MgmtModule& m_mgmt;
};

} // namespace

// The previous module's factory is passed so that the new one can build on it; with no predecessor
// it gets nullptr.
SmtpInModule::SmtpInModule(mgmt::MgmtModule& mgmt, const log::Log& log, const SmtpInConfig& settings,
                           bool reloadTls, const SmtpInModule* previous,
                           const dns::DnsResolverConfig& resolverSettings)
    : m_serverSettings(limited(settings.server)), m_spooler(new io::Spooler(settings.spooler)),
      m_factory(base::make_shared<ProtocolFactory>(*m_spooler, mgmt, settings, m_serverSettings.maxConnections,
                                                    reloadTls, log,
                                                    previous == nullptr ? nullptr : previous->m_factory.get(),
                                                    resolverSettings)),
      m_server(new server::ScheduledServer(m_serverSettings, m_factory)), m_log(log)
{
    TAMRIX_ASSERT(!settings.listenAddresses.empty());
    // Logged only when the limit was derived and only for a module built without a predecessor, so
    // a reconfiguration does not repeat it.
    if (settings.server.maxConnections == 0 && previous == nullptr) {
        // Read again here for the message; the limit itself was already derived inside limited().
        const std::uint64_t openFiles = openFileLimit();
        base::Bindings bindings;
        bindings.set(VAR_SMTP_CONNECTION_LIMIT, m_serverSettings.maxConnections);
        bindings.set(VAR_SMTP_OPEN_FILES, openFiles);
        m_log.log(NOTICE_SMTP_CONNECTION_LIMIT, bindings);
    }
    // Added before any listening or takeover, and well before start() runs the server.
    if (settings.guardlineEnabled || settings.snmpEnabled)
        m_server->addSocketDecorator(base::make_shared<SocketDecorator>(mgmt));
    if (previous != nullptr) {
        TAMRIX_ASSERT(previous->isAlive());
        // Takes over the predecessor's listeners instead of opening new ones, so no service record
        // is created and no listen call is made here.
        m_server->takeover(*previous->m_server);
        return;
    }
    for (const net::SocketAddress& address : settings.listenAddresses) {
        // Registered before listening, so the decorator's lookup finds a record for every socket
        // this address accepts.
        mgmt.createServiceIn(address);
        // The system's text alone ("bind: Address already in use") does
        // not say which of the addresses is taken.
        try {
            m_server->listen(address, LISTEN_BACKLOG);
        } catch (...) {
            // Prefixes the address to the cause; the exception still leaves the constructor.
            debug::rethrow("SMTP server cannot listen on " + address.toString());
        }
    }
}

SmtpInModule::~SmtpInModule() = default;

std::uint32_t SmtpInModule::derivedConnectionLimit(std::uint64_t openFiles)
{
    // With 1024 open files, own = min(256, 256) = 256 and the limit is (1024 - 256) / 2 = 384.
    // With 100, own = 25 and the limit is 37. With 1, own = 0 and the limit is 0, which the floor
    // below raises to 1. With 65536, the limit is 32640.
    const std::uint64_t own = std::min(OWN_DESCRIPTORS, openFiles / 4);
    const std::uint64_t limit = (openFiles - own) / 2;
    return static_cast<std::uint32_t>(
        std::max<std::uint64_t>(1, std::min<std::uint64_t>(limit, std::numeric_limits<std::uint32_t>::max())));
}

void SmtpInModule::start()
{
    m_log.log(common::INFO_SMTP_START, base::Bindings());
    // The server runs on its own thread; isAlive() follows that thread.
    m_thread = thread::Thread::create(*m_server);
}

void SmtpInModule::shutdown(server::ShutdownMode mode)
{
    m_log.log(common::INFO_SMTP_SHUTDOWN, base::Bindings());
    m_server->shutdown(mode);
}

void SmtpInModule::shutdown()
{
    shutdown(server::SHUTDOWN_ALL);
}

void SmtpInModule::wait()
{
    // After this, isAlive() reports false because the handle is empty.
    m_thread.reset();
    m_log.log(common::INFO_SMTP_SHUTDOWN_COMPLETE, base::Bindings());
}

int SmtpInModule::errors() const
{
    return m_server->errors();
}

unsigned int SmtpInModule::connections() const
{
    return m_server->connections();
}

bool SmtpInModule::isAlive() const
{
    // False before start() and after wait().
    return !m_thread.empty() && m_thread->isAlive();
}

void SmtpInModule::setArbiter(arbiter::ArbiterProxy& arbiter)
{
    m_factory->setArbiter(arbiter);
}

void SmtpInModule::setSmtpOut(smtpout::SmtpOutProxy& proxy)
{
    m_factory->setSmtpOut(proxy);
}

void SmtpInModule::setLocalDomainQuery(base::SharedPtr<policy::LocalDomainQuery> query)
{
    m_factory->setLocalDomainQuery(std::move(query));
}

void SmtpInModule::setRecipientQuery(base::SharedPtr<policy::RecipientQuery> query)
{
    m_factory->setRecipientQuery(std::move(query));
}

void SmtpInModule::setBlacklistQuery(base::SharedPtr<policy::BlacklistQuery> query)
{
    m_factory->setBlacklistQuery(std::move(query));
}

void SmtpInModule::setBatvPolicyQuery(base::SharedPtr<policy::BatvPolicyQuery> query)
{
    m_factory->setBatvPolicyQuery(std::move(query));
}

void SmtpInModule::setTlsPolicyQuery(base::SharedPtr<policy::TlsPolicyQuery> query)
{
    m_factory->setTlsPolicyQuery(std::move(query));
}

void SmtpInModule::setCertificateQuery(base::SharedPtr<policy::CertificateQuery> query)
{
    m_factory->setCertificateQuery(std::move(query));
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
