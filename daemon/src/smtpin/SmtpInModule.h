// The inbound SMTP service of one generation: the spooler of received
// mail, the protocol factory and a fiber server on the listen addresses,
// run on a thread of its own between start() and wait(). Built with a
// predecessor (the running generation's module, still alive) it takes over
// the predecessor's listening sockets and opens none of its own, so the
// ports stay open across a reconfiguration: clients arriving in between
// wait in the backlog. shutdown(SHUTDOWN_LISTENERS) lets running sessions
// finish; shutdown() ends them with 421. With guardline or SNMP on, every
// accepted socket counts as an open connection of its listening address.
// A listen address that cannot be opened ("SMTP server cannot listen on
// <address>: <cause>"), or TLS files that cannot be loaded, fail the
// constructor. errors() hands the server's error count to
// the generation's monitor and starts it again at 0.
#pragma once

#include "common/Module.h"
#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libdns/DnsResolverConfig.h"
#include "liblog/Log.h"
#include "libserver/ShutdownMode.h"

namespace tamrix {
namespace io {
class Spooler;
}
namespace server {
class ScheduledServer;
}
namespace thread {
class Thread;
}

namespace sorvane {
namespace arbiter {
class ArbiterProxy;
}
namespace mgmt {
class MgmtModule;
}
namespace policy {
class BatvPolicyQuery;
class BlacklistQuery;
class CertificateQuery;
class LocalDomainQuery;
class RecipientQuery;
class TlsPolicyQuery;
} // namespace policy
namespace smtpout {
class SmtpOutProxy;
}

namespace smtpin {

class ProtocolFactory;
struct SmtpInConfig;

class SmtpInModule : public common::Module {
public:
    // Backlog of each listening socket.
    static constexpr unsigned int LISTEN_BACKLOG = 1024;

    // The management module and the settings outlive the module;
    // reloadTls as ProtocolFactory::mayReloadTls gives it.
    SmtpInModule(mgmt::MgmtModule& mgmt, const log::Log& log, const SmtpInConfig& settings, bool reloadTls,
                 const SmtpInModule* previous,
                 const dns::DnsResolverConfig& resolverSettings = dns::DnsResolverConfig::DEFAULT);
    ~SmtpInModule() override;

    // common::Module
    void start() override;
    void shutdown() override;
    void wait() override;

    void shutdown(server::ShutdownMode mode);
    int errors() const;
    unsigned int connections() const;
    bool isAlive() const;

    void setArbiter(arbiter::ArbiterProxy& arbiter);
    void setSmtpOut(smtpout::SmtpOutProxy& proxy);
    void setLocalDomainQuery(base::SharedPtr<policy::LocalDomainQuery> query);
    void setRecipientQuery(base::SharedPtr<policy::RecipientQuery> query);
    void setBlacklistQuery(base::SharedPtr<policy::BlacklistQuery> query);
    void setBatvPolicyQuery(base::SharedPtr<policy::BatvPolicyQuery> query);
    void setTlsPolicyQuery(base::SharedPtr<policy::TlsPolicyQuery> query);
    void setCertificateQuery(base::SharedPtr<policy::CertificateQuery> query);

    ProtocolFactory& factory() { return *m_factory; }

    SmtpInModule(const SmtpInModule&) = delete;
    SmtpInModule& operator=(const SmtpInModule&) = delete;

private:
    base::UniquePtr<io::Spooler> m_spooler;
    base::SharedPtr<ProtocolFactory> m_factory;
    base::UniquePtr<server::ScheduledServer> m_server;
    log::Log m_log;
    base::SharedPtr<thread::Thread> m_thread;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
