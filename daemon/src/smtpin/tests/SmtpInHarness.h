// What the inbound tests share: the inbound listeners on the SMTP engine of
// a fiber server at 127.0.0.1 (a free port, a thread of its own, stopped by
// the destructor), registered as the service registers them, with a real
// management module, fake policy queries and a fake arbiter; a log that
// keeps its lines; and a client driver over Python's smtplib that can
// connect from another loopback address.
#pragma once

#include "arbiter/ArbiterProxy.h"
#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "liblog/Log.h"
#include "liblog/Sink.h"
#include "libnet/SocketAddress.h"
#include "mgmt/MgmtModule.h"
#include "policy/LocalDomainQuery.h"
#include "policy/CertificateQuery.h"
#include "policy/RecipientQuery.h"
#include "policy/TlsPolicyQuery.h"
#include "smtpin/SmtpInConfig.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace tamrix {
namespace dns {
class Resolver;
namespace test {
class LocalResolverFiles;
}
} // namespace dns
namespace io {
class Spooler;
}
namespace server {
class ScheduledServer;
}
namespace ssl {
class SecureSocketManager;
}
namespace thread {
class Thread;
}

namespace sorvane {
namespace smtpin {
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

class SmtpInHarness {
public:
    struct Options {
        Options();

        SmtpInConfig settings;
        base::SharedPtr<FakeLocalDomains> localDomains;
        // Empty: no recipient check.
        base::SharedPtr<FakeRecipients> recipients;
        // Null: no DNS blacklist and no TLS recipient check.
        dns::Resolver* resolver = nullptr;
        // Empty: no TLS recipient check; with it, a resolver is needed.
        base::SharedPtr<policy::TlsPolicyQuery> tlsPolicies;
        base::SharedPtr<policy::CertificateQuery> certificates;
        // Empty: no TLS.
        base::SharedPtr<ssl::SecureSocketManager> tls;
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
    base::UniquePtr<io::Spooler> m_spooler;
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

// Runs one SMTP dialogue with Python's smtplib from the source address:
// the banner, then each command with its reply. A command "DATA <text>"
// sends DATA and then the text as the message ("\n" becoming CR LF).
// "STARTTLS" runs the handshake without verifying the server; "STARTTLS
// <cert> <key>" also presents that client certificate. Each reply is
// "<code> <text>" (lines joined by "|"); "<closed>" once the server has
// closed the connection, after which nothing more is sent.
std::vector<std::string> smtpDialogue(const SmtpInHarness& harness, const std::vector<std::string>& commands,
                                      const std::string& source = "127.0.0.1");

// Whether the program exists and is executable.
bool havePeer(const std::string& path);

// A resolver on the server's fibers that asks only 127.0.0.1 at the port,
// once, for a second; the files keep it from every other name server.
base::UniquePtr<dns::Resolver> localResolver(dns::test::LocalResolverFiles& files, std::uint16_t port);

// A server TLS context over the certificate and key files, asking for the
// client's certificate without judging it (the TLS check does that).
base::SharedPtr<ssl::SecureSocketManager> serverTls(const std::string& certificate, const std::string& key);

} // namespace test
} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
