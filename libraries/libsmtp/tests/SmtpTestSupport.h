// What the engine tests share: a listener that records every event of its
// session and answers with the test's verdicts, a fiber server on 127.0.0.1
// with a free port that runs one engine per connection (on a thread of its
// own, stopped by its destructor), a blocking test client that reads SMTP
// replies within a bounded time, and a self-signed server certificate made
// with the openssl tool for the TLS tests.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/UniquePtr.h"
#include "liblog/Log.h"
#include "libnet/SocketAddress.h"
#include "libsmtp/Auth.h"
#include "libsmtp/SmtpEventListener.h"
#include "libsmtp/SmtpProtocolConfig.h"
#include "libsmtp/SmtpResponse.h"

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace tamrix {
namespace io {
class InputStream;
}
namespace net {
class Socket;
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

namespace smtp {
namespace test {

// Seconds any single wait of a test may take before it fails.
const double TEST_WAIT = 20.0;

// Records the session as lines ("helo mx.example ehlo", "rcpt <b@c>", ...)
// and the message as received. The verdict is asked for every answering
// event by name; it may set the reply. Thread-safe: the server's thread
// writes, the test reads.
class RecordingListener : public SmtpEventListener {
public:
    using Verdict = std::function<unsigned int(const std::string& event, SmtpResponse& response)>;

    explicit RecordingListener(Verdict verdict = Verdict());

    unsigned int connect(SmtpResponse& response, const net::SocketAddress& peer) override;
    void disconnect() override;
    unsigned int helo(SmtpResponse& response, const std::string& name, bool ehlo) override;
    unsigned int mailfrom(SmtpResponse& response, net::EmailAddress& sender,
                          const Parameters& parameters) override;
    unsigned int recipient(SmtpResponse& response, net::EmailAddress& recipient,
                           const Parameters& parameters) override;
    unsigned int data(SmtpResponse& response) override;
    unsigned int chunk(SmtpResponse& response, const void* bytes, unsigned long count) override;
    unsigned int endofdata(SmtpResponse& response) override;
    unsigned int abortdata(SmtpResponse& response) override;
    unsigned int reset(SmtpResponse& response) override;
    unsigned int quit(SmtpResponse& response) override;
    unsigned int xclient(SmtpResponse& response, const Xclient& xclient) override;
    unsigned int xforward(SmtpResponse& response, const Xforward& xforward) override;
    unsigned int auth(SmtpResponse& response, const Auth& auth) override;
    unsigned int starttls(SmtpResponse& response) override;
    void tlsUpgraded(const std::list<ssl::Certificate>& chain, const ssl::Cipher& cipher) override;
    void tlsUpgradeFailed(const ssl::TlsError& error) override;
    void reject(const std::string& request, const SmtpMessageName& entry,
                const std::string& message) override;
    void abort(const std::string& message) override;
    void exception(const std::string& text) override;

    // Waits until the session has ended; false when the time ran out.
    bool waitForDisconnect(double seconds = TEST_WAIT);
    std::vector<std::string> events() const;
    // The events whose line starts with the prefix.
    std::vector<std::string> events(const std::string& prefix) const;
    // Every message of the session so far, as received, one after the other.
    std::vector<std::string> messages() const;
    std::vector<unsigned long> chunkSizes() const;
    Auth lastAuth() const;

private:
    unsigned int ask(const std::string& event, const std::string& line, SmtpResponse& response);
    void note(const std::string& line);

    Verdict m_verdict;
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    std::vector<std::string> m_events;    // guarded by m_mutex
    std::vector<std::string> m_messages;  // guarded by m_mutex
    std::vector<unsigned long> m_chunks;  // guarded by m_mutex
    std::string m_current;                // guarded by m_mutex
    Auth m_auth;                          // guarded by m_mutex
    bool m_disconnected;                  // guarded by m_mutex
};

// One engine per connection on a ScheduledServer run by a thread of its
// own. Every session gets a RecordingListener (after an SmtpEventLog on
// the given log, when there is one).
class TestServer {
public:
    struct Options {
        SmtpProtocolConfig config;
        base::SharedPtr<ssl::SecureSocketManager> tls;
        RecordingListener::Verdict verdict;
        const log::Log* eventLog = nullptr;
        unsigned int maxConnections = 0;
    };

    explicit TestServer(const Options& options);
    ~TestServer();

    const net::SocketAddress& address() const { return m_address; }
    // The listener of the n-th connection (from 0), waiting for it to come.
    base::SharedPtr<RecordingListener> session(std::size_t n, double seconds = TEST_WAIT);
    // The server's error count since the last call.
    int errors();
    // Asks every session to end and waits for the server's loop to end;
    // false when it did not within the time.
    bool stop(double seconds = TEST_WAIT);

    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

private:
    class Factory;

    Options m_options;
    base::SharedPtr<Factory> m_factory;
    base::UniquePtr<server::ScheduledServer> m_server;
    base::SharedPtr<thread::Thread> m_thread;
    net::SocketAddress m_address;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_running; // guarded by m_mutex
};

// A blocking client on 127.0.0.1; every read is bounded by TEST_WAIT.
class TestClient {
public:
    // With tls, the handshake runs right after the connection is made.
    explicit TestClient(const net::SocketAddress& server, bool tls = false);
    ~TestClient();

    // The client side of a TLS handshake over the connection; input
    // buffered before it is dropped. Throws ssl::TlsError on failure.
    void startTls();

    void send(const std::string& bytes);
    // The next reply as "<code> <line>" with further lines after "|";
    // "<closed>" when the server closed the connection instead.
    std::string reply();
    // Sends the line and CR LF, returns the reply.
    std::string command(const std::string& line);
    // True when the server has closed the connection (all replies read).
    bool closed();

private:
    base::SharedPtr<net::Socket> m_socket;
    base::UniquePtr<io::InputStream> m_input;
};

// A configuration with every extension and short time-outs for tests.
SmtpProtocolConfig fullConfig();
// The TLS context of a server with a self-signed certificate for
// "mx.test.example"; made once per run with the openssl tool.
base::SharedPtr<ssl::SecureSocketManager> serverTls();
// The files of that certificate and its key.
std::string certificateFile();
std::string keyFile();

// Whether the program exists and is executable.
bool haveProgram(const std::string& path);
// The bytes made visible: CR, LF as \r and \n.
std::string visible(const std::string& bytes);

} // namespace test
} // namespace smtp
} // namespace tamrix
