#include "smtpin/SmtpInModule.h"

#include "common/Logging.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libio/Spooler.h"
#include "libnet/Socket.h"
#include "libnet/SocketDecorator.h"
#include "libserver/ScheduledServer.h"
#include "libthread/Thread.h"
#include "mgmt/MgmtModule.h"
#include "mgmt/SmtpServiceInRecord.h"
#include "mgmt/SocketWrapper.h"
#include "smtpin/ProtocolFactory.h"
#include "smtpin/SmtpInConfig.h"

namespace tamrix {
namespace sorvane {
namespace smtpin {

namespace {

// Counts each accepted socket as an open connection of its listening
// address for as long as the socket lives; a socket it cannot count goes
// on unwrapped.
class SocketDecorator : public net::SocketDecorator {
public:
    explicit SocketDecorator(mgmt::MgmtModule& mgmt) : m_mgmt(mgmt) {}

    base::SharedPtr<net::Socket> apply(base::SharedPtr<net::Socket> socket) override
    {
        try {
            base::SharedPtr<mgmt::SmtpServiceInRecord> record = m_mgmt.getServiceIn(socket->localAddress());
            TAMRIX_ASSERT(!record.empty());
            return base::make_shared<mgmt::SocketWrapper>(socket, record);
        } catch (...) {
            return socket;
        }
    }

private:
    mgmt::MgmtModule& m_mgmt;
};

} // namespace

SmtpInModule::SmtpInModule(mgmt::MgmtModule& mgmt, const log::Log& log, const SmtpInConfig& settings,
                           bool reloadTls, const SmtpInModule* previous,
                           const dns::DnsResolverConfig& resolverSettings)
    : m_spooler(new io::Spooler(settings.spooler)),
      m_factory(base::make_shared<ProtocolFactory>(*m_spooler, mgmt, settings, reloadTls, log,
                                                    previous == nullptr ? nullptr : previous->m_factory.get(),
                                                    resolverSettings)),
      m_server(new server::ScheduledServer(settings.server, m_factory)), m_log(log)
{
    TAMRIX_ASSERT(!settings.listenAddresses.empty());
    if (settings.guardlineEnabled || settings.snmpEnabled)
        m_server->addSocketDecorator(base::make_shared<SocketDecorator>(mgmt));
    if (previous != nullptr) {
        TAMRIX_ASSERT(previous->isAlive());
        m_server->takeover(*previous->m_server);
        return;
    }
    for (const net::SocketAddress& address : settings.listenAddresses) {
        mgmt.createServiceIn(address);
        // The system's text alone ("bind: Address already in use") does
        // not say which of the addresses is taken.
        try {
            m_server->listen(address, LISTEN_BACKLOG);
        } catch (...) {
            debug::rethrow("SMTP server cannot listen on " + address.toString());
        }
    }
}

SmtpInModule::~SmtpInModule() = default;

void SmtpInModule::start()
{
    m_log.log(common::INFO_SMTP_START, base::Bindings());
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
