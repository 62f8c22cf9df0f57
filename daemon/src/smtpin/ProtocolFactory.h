// Builds each inbound connection: the SMTP engine over the socket with the
// service's protocol settings and TLS context (one that asks the client
// for a certificate, or, for a TLS verification-exception network, one
// that does not), and on it the chain of checks in a fixed order: access
// list, blacklist, DNS blacklist, SPF, BATV, recipient, AUTH, relay
// address, address call-out, TLS recipient, guardline, then the event log,
// the connection table and the data collector; each optional one only when
// its setting is on. The order is the order the engine asks them in, so an
// earlier refusal hides the command from every later listener.
//
// Shared by all connections of a generation: the policy queries, the
// checks' resolver, the two TLS contexts, the relay pool (AUTH relaying and
// call-outs) and the guardline pool. With a predecessor and without
// reloadTls (see mayReloadTls) the predecessor's TLS contexts are kept: a
// daemon that changed root or user may no longer read the files. Otherwise
// the files are read now, and a failure is "SMTP cannot load TLS
// certificate and key: <cause>". A client the server turns away (over its
// connection limit) hears "421 <host name> Too many connections, come back
// later", unless it expects TLS on connect, and is closed. create() fails
// its assertions when the module was wired incompletely (no arbiter, no
// relay pool for AUTH or call-outs); the server counts that as an error
// and drops the connection. The setters are for before the server accepts;
// the factory takes no lock.
#pragma once

#include "libbase/SharedPtr.h"
#include "libdns/DnsResolverConfig.h"
#include "libdns/Resolver.h"
#include "liblog/Log.h"
#include "libserver/ProtocolFactory.h"

#include <cstdint>

namespace tamrix {
namespace util {
struct DaemonConfig;
}
namespace guardline {
class GuardlineClientPool;
}
namespace io {
class Spooler;
}
namespace smtp {
class SmtpClientPool;
}
namespace ssl {
class SecureSocketManager;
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

struct SmtpInConfig;

class ProtocolFactory : public server::ProtocolFactory {
public:
    // The spooler, the management module and the settings outlive the
    // factory; the predecessor (the previous generation's, or null) is
    // only read here. connectionLimit is the limit the server holds to
    // (0: none), which is not always the configured one: guardline is
    // told the load against it.
    ProtocolFactory(io::Spooler& spooler, mgmt::MgmtModule& mgmt, const SmtpInConfig& settings,
                    std::uint32_t connectionLimit, bool reloadTls, const log::Log& log,
                    const ProtocolFactory* previous,
                    const dns::DnsResolverConfig& resolverSettings = dns::DnsResolverConfig::DEFAULT);
    ~ProtocolFactory() override;

    // Whether a successor may read the TLS files again: always-reload is
    // set, or the daemon keeps its root, user and group.
    static bool mayReloadTls(bool alwaysReload, const util::DaemonConfig& daemon);

    // server::ProtocolFactory
    base::SharedPtr<server::Protocol> create(base::SharedPtr<net::Socket> socket) override;
    void cleanup() override;
    void refuse(net::Socket& socket) override;

    void setArbiter(arbiter::ArbiterProxy& arbiter);
    // Makes the relay pool when AUTH or address call-outs are on.
    void setSmtpOut(smtpout::SmtpOutProxy& proxy);
    void setLocalDomainQuery(base::SharedPtr<policy::LocalDomainQuery> query);
    void setRecipientQuery(base::SharedPtr<policy::RecipientQuery> query);
    void setBlacklistQuery(base::SharedPtr<policy::BlacklistQuery> query);
    void setBatvPolicyQuery(base::SharedPtr<policy::BatvPolicyQuery> query);
    void setTlsPolicyQuery(base::SharedPtr<policy::TlsPolicyQuery> query);
    void setCertificateQuery(base::SharedPtr<policy::CertificateQuery> query);

    // The TLS contexts: asking for the client's certificate, and not.
    base::SharedPtr<ssl::SecureSocketManager> tls() const { return m_sslManager; }
    base::SharedPtr<ssl::SecureSocketManager> tlsVerifyNone() const { return m_sslManagerVerifyNone; }

    ProtocolFactory(const ProtocolFactory&) = delete;
    ProtocolFactory& operator=(const ProtocolFactory&) = delete;

private:
    class AddListener;

    io::Spooler& m_spooler;
    mgmt::MgmtModule& m_mgmt;
    const SmtpInConfig& m_settings;
    const std::uint32_t m_connectionLimit;
    arbiter::ArbiterProxy* m_arbiter;
    log::Log m_log;
    dns::Resolver m_resolver;
    base::SharedPtr<policy::LocalDomainQuery> m_localDomainQuery;
    base::SharedPtr<policy::RecipientQuery> m_recipientQuery;
    base::SharedPtr<policy::BlacklistQuery> m_blacklistQuery;
    base::SharedPtr<policy::BatvPolicyQuery> m_batvPolicyQuery;
    base::SharedPtr<policy::TlsPolicyQuery> m_tlsPolicyQuery;
    base::SharedPtr<policy::CertificateQuery> m_certificateQuery;
    base::SharedPtr<ssl::SecureSocketManager> m_sslManager;
    base::SharedPtr<ssl::SecureSocketManager> m_sslManagerVerifyNone;
    base::SharedPtr<smtp::SmtpClientPool> m_relay;
    base::SharedPtr<guardline::GuardlineClientPool> m_guardline;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
