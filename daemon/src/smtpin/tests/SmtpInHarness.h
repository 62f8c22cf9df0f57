// What the inbound tests share: the service's own protocol factory (its
// whole chain of checks) under a fiber server at 127.0.0.1 (a free port, a
// thread of its own, stopped by the destructor), with a real management
// module, fake policy queries, a fake arbiter and a stand-in for the
// outbound side; probes after the chain note the connection rows and the
// ends of the sessions; a log that keeps its lines; and a client driver
// over Python's smtplib that can connect from another loopback address.
#pragma once

#include "arbiter/ArbiterProxy.h"
#include "config/policy/CertificateConfig.h"
#include "config/policy/CertificateQuery.h"
#include "config/policy/TlsPolicyConfig.h"
#include "config/policy/TlsPolicyQuery.h"
#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "libdns/DnsResolverConfig.h"
#include "libdns/tests/LocalResolverFiles.h"
#include "liblog/Log.h"
#include "liblog/Sink.h"
#include "libnet/SocketAddress.h"
#include "mgmt/MgmtModule.h"
#include "policy/BatvPolicyQuery.h"
#include "policy/BlacklistQuery.h"
#include "policy/CertificateQuery.h"
#include "policy/LocalDomainQuery.h"
#include "policy/RecipientQuery.h"
#include "policy/TlsPolicyQuery.h"
#include "smtpin/SmtpInConfig.h"
#include "smtpout/SmtpOutProxy.h"

#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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
namespace smtpin {

class ProtocolFactory;

namespace test {

// Seconds any single wait of a test may take before it fails.
const double HARNESS_WAIT = 20.0;

// Keeps every text that reaches it; the server's thread writes, the test
// reads.
class KeepingSink : public log::Sink {
public:
    KeepingSink();

    void check() override {}
    void write(log::levels::Level level, const std::string& text) override;
    std::vector<std::string> lines() const;
    // Whether a line holds the text.
    bool has(const std::string& text) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_lines; // guarded by m_mutex
};

// Local domains from a set; a question about a failing domain throws. Set
// up before the server starts.
class FakeLocalDomains : public policy::LocalDomainQuery {
public:
    std::string source() const override { return "fake-local"; }
    bool isLocalDomain(const net::DomainName& domain) override;

    std::set<std::string> domains;
    std::set<std::string> failing;
};

// Valid recipients from a set of texts; a question about a failing one
// throws. Set up before the server starts.
class FakeRecipients : public policy::RecipientQuery {
public:
    std::string source() const override { return "fake-recipients"; }
    bool isValidRecipient(const net::EmailAddress& recipient) override;

    std::set<std::string> recipients;
    std::set<std::string> failing;
};

// Answers every mail with the set status and binds "sorvane-id" and
// "message"; with failure set it throws that text instead. Keeps each mail
// it was given as the spool device held it.
class FakeArbiter : public arbiter::ArbiterProxy {
public:
    arbiter::ArbiterStatus process(const smtp::SmtpEnvelope& envelope, io::SpoolDevice& message,
                                   smtp::SmtpResponse& response) override;

    void answer(arbiter::ArbiterStatus status, const std::string& message = std::string(),
                const std::string& failure = std::string());
    std::vector<std::string> mails() const;

private:
    mutable std::mutex m_mutex;
    arbiter::ArbiterStatus m_status = arbiter::ACCEPT; // guarded by m_mutex
    std::string m_message;                             // guarded by m_mutex
    std::string m_failure;                             // guarded by m_mutex
    std::vector<std::string> m_mails;                  // guarded by m_mutex
    unsigned int m_count = 0;                          // guarded by m_mutex
};

// Blacklisted pairs by recipient text; a failing recipient throws.
class FakeBlacklist : public policy::BlacklistQuery {
public:
    std::string source() const override { return "fake-blacklist"; }
    bool isBlacklisted(const net::IpAddress& client, const net::EmailAddress& sender,
                       const net::EmailAddress& recipient, policy::BlacklistReason& reason) override;
    // The client addresses asked about, in order.
    std::vector<std::string> clients() const;

    // Recipient text -> reason.
    std::map<std::string, policy::BlacklistReason> listed;
    std::set<std::string> failing;

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_clients; // guarded by m_mutex
};

// Enforced recipients by text; every other one is optional.
class FakeBatvPolicies : public policy::BatvPolicyQuery {
public:
    std::string source() const override { return "fake-batv"; }
    policy::BatvPolicy getBatvPolicy(const net::IpAddress& client, const net::EmailAddress& sender,
                                     const net::EmailAddress& recipient) override;

    std::set<std::string> enforced;
};

// Pools to the one relay address over the socket factory given; nothing
// else of the outbound side.
class RelayStandIn : public smtpout::SmtpOutProxy {
public:
    explicit RelayStandIn(const net::SocketAddress& relay) : m_relay(relay) {}

    void execute(smtp::SmtpTransaction& transaction, const std::string& pool) override;
    void execute(smtp::SmtpTransaction& transaction, const net::HostPort& server) override;
    base::SharedPtr<smtp::SmtpClientPool> create(const common::SmtpOutPoolConfig& settings,
                                                 net::SocketFactory& socketFactory) override;

private:
    net::SocketAddress m_relay;
};

// The queries, the arbiter and the relay stand-in handed to a service (the
// protocol factory or the module) as a generation hands them; keeps the
// empty TLS stores of the default queries and the stand-in alive.
class ServiceWiring {
public:
    template <class Service, class Options>
    void wire(Service& service, const Options& options, FakeArbiter& arbiter)
    {
        service.setArbiter(arbiter);
        service.setLocalDomainQuery(options.localDomains);
        if (!options.recipients.empty())
            service.setRecipientQuery(options.recipients);
        service.setBlacklistQuery(options.blacklist);
        service.setBatvPolicyQuery(options.batv);
        service.setTlsPolicyQuery(!options.tlsPolicies.empty()
                                      ? options.tlsPolicies
                                      : base::make_shared<config::policy::TlsPolicyQuery>(m_noTlsPolicies));
        service.setCertificateQuery(!options.certificates.empty()
                                        ? options.certificates
                                        : base::make_shared<config::policy::CertificateQuery>(m_noCertificates));
        if (options.relay.port() != 0) {
            m_relay = base::UniquePtr<RelayStandIn>(new RelayStandIn(options.relay));
            service.setSmtpOut(*m_relay);
        }
    }

private:
    config::policy::TlsPolicyConfig m_noTlsPolicies;
    config::policy::CertificateConfig m_noCertificates;
    base::UniquePtr<RelayStandIn> m_relay;
};

class SmtpInHarness {
public:
    struct Options {
        Options();

        SmtpInConfig settings;
        base::SharedPtr<FakeLocalDomains> localDomains;
        // Empty: no recipient check.
        base::SharedPtr<FakeRecipients> recipients;
        base::SharedPtr<FakeBlacklist> blacklist;
        base::SharedPtr<FakeBatvPolicies> batv;
        // Empty: the queries over empty stores (no TLS demanded).
        base::SharedPtr<policy::TlsPolicyQuery> tlsPolicies;
        base::SharedPtr<policy::CertificateQuery> certificates;
        // The port of the checks' name server on 127.0.0.1; 0 for none.
        std::uint16_t dnsPort = 0;
        // Where AUTH and call-outs go; port 0: nowhere (no proxy set).
        net::SocketAddress relay;
    };

    explicit SmtpInHarness(const Options& options);
    ~SmtpInHarness();

    const net::SocketAddress& address() const { return m_address; }
    mgmt::MgmtModule& mgmt() { return m_mgmt; }
    FakeArbiter& arbiter() { return m_arbiter; }
    const KeepingSink& logged() const { return m_sink; }
    // Waits until n connections have ended; false when the time ran out.
    bool waitForSessions(unsigned int n, double seconds = HARNESS_WAIT);
    // The connection ids in the order the connections came.
    std::vector<std::string> connectionIds() const;
    // The connection row after every event the connection table saw, as
    // "<event> state=S variant=V helo=H commands=N recipients=N bytes=N
    // mails=N errors=N" (with counters on).
    std::vector<std::string> rows() const;

    SmtpInHarness(const SmtpInHarness&) = delete;
    SmtpInHarness& operator=(const SmtpInHarness&) = delete;

private:
    class Factory;
    class EndMarker;
    class RowProbe;

    void stop();

    Options m_options;
    KeepingSink m_sink;
    log::Log m_log;
    mgmt::MgmtModule m_mgmt;
    FakeArbiter m_arbiter;
    dns::test::LocalResolverFiles m_resolverFiles;
    ServiceWiring m_wiring;
    base::UniquePtr<io::Spooler> m_spooler;
    base::UniquePtr<ProtocolFactory> m_service;
    base::SharedPtr<Factory> m_factory;
    base::UniquePtr<server::ScheduledServer> m_server;
    base::SharedPtr<thread::Thread> m_thread;
    net::SocketAddress m_address;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_running;                      // guarded by m_mutex
    unsigned int m_ended;                // guarded by m_mutex
    std::vector<std::string> m_sessions; // guarded by m_mutex
    std::vector<std::string> m_rows;     // guarded by m_mutex
};

// A log that writes every line of the SMTP and guardline sections to the
// sink.
log::Log harnessLog(KeepingSink& sink);

// Runs one SMTP dialogue with Python's smtplib from the source address:
// the banner, then each command with its reply. A command "DATA <text>"
// sends DATA and then the text as the message ("\n" becoming CR LF).
// "STARTTLS" runs the handshake without verifying the server; "STARTTLS
// <cert> <key>" also presents that client certificate. Each reply is
// "<code> <text>" (lines joined by "|"); "<closed>" once the server has
// closed the connection, after which nothing more is sent.
std::vector<std::string> smtpDialogue(const SmtpInHarness& harness, const std::vector<std::string>& commands,
                                      const std::string& source = "127.0.0.1");

// The same against any address on 127.0.0.1.
std::vector<std::string> smtpDialogueAt(const net::SocketAddress& address, const std::vector<std::string>& commands,
                                        const std::string& source = "127.0.0.1");

// Whether the program exists and is executable.
bool havePeer(const std::string& path);

// The checks' resolver settings: only 127.0.0.1 at the port (a closed one
// for 0), once, for a second; the files, written here, keep it from every
// other name server.
dns::DnsResolverConfig localResolverSettings(dns::test::LocalResolverFiles& files, std::uint16_t port);

// Offers STARTTLS with the certificate and key files.
void useServerTls(SmtpInConfig& settings, const std::string& certificate, const std::string& key);

} // namespace test
} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
