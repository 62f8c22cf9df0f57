// The inbound SMTP service of one generation: the spooler of received
// mail, the protocol factory and a fiber server on the listen addresses,
// run on a thread of its own between start() and wait(). Built with a
// predecessor (the running generation's module, still alive) it takes over
// the predecessor's listening sockets and opens none of its own, so the
// ports stay open across a reconfiguration: clients arriving in between
// wait in the backlog. shutdown(SHUTDOWN_LISTENERS) lets running sessions
// finish; shutdown() ends them with 421. With guardline or SNMP on, every
// accepted socket counts as an open connection of its listening address.
// Without a configured connection limit the server takes one derived from
// the process's open-file limit (derivedConnectionLimit), logged when the
// first generation is built; a client over the limit hears 421 and is
// closed at once. The limit in force is also what guardline's load is
// reported against.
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
#include "liblog/MessageInfo.h"
#include "libserver/ServerConfig.h"
#include "libserver/ShutdownMode.h"

#include <cstdint>
#include <string>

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

inline const std::string VAR_SMTP_CONNECTION_LIMIT = "connections";
inline const std::string VAR_SMTP_OPEN_FILES = "openfiles";
extern const log::MessageName NOTICE_SMTP_CONNECTION_LIMIT;

class SmtpInModule : public common::Module {
public:
    // Backlog of each listening socket.
    static constexpr unsigned int LISTEN_BACKLOG = 1024;
    // Descriptors kept for the daemon's own work at most: listeners, logs,
    // the SNMP agent, the worker threads' relay, classification and
    // directory connections.
    static constexpr std::uint64_t OWN_DESCRIPTORS = 256;

    // The connection limit when none is configured, for a process that may
    // open so many files: a quarter of them, at most OWN_DESCRIPTORS, stay
    // for the daemon's own work, and half of the rest may be connections,
    // so that each keeps one more for its spool file, call-out or DNS
    // query. At least 1.
    static std::uint32_t derivedConnectionLimit(std::uint64_t openFiles);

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
    // The server's settings with the connection limit in force, which the
    // factory's checks are given too.
    const server::ServerConfig m_serverSettings;
    base::UniquePtr<io::Spooler> m_spooler;
    base::SharedPtr<ProtocolFactory> m_factory;
    base::UniquePtr<server::ScheduledServer> m_server;
    log::Log m_log;
    base::SharedPtr<thread::Thread> m_thread;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
