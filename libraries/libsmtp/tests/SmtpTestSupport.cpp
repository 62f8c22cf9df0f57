/*
 * Helpers for SMTP server tests. RecordingListener is registered on each SmtpProtocol: it turns
 * events into text lines and keeps message bytes, chunk sizes and the last auth, all under one
 * mutex. It answers each event through an optional verdict callback. TestServer runs a
 * ScheduledServer on a loopback port in its own thread, and its Factory builds one protocol and
 * listener per connection for tests to fetch by index. TestClient sends raw SMTP, optionally over
 * TLS, and renders replies as text. Other helpers build a full config and a server TLS manager
 * that uses a self-signed certificate made once with openssl.
 */
#include "SmtpTestSupport.h"

#include "libbase/tests/LambdaTask.h"
#include "libbase/tests/TempDir.h"
#include "libbase/Timeout.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libnet/Socket.h"
#include "libnet/posix/DefaultSocketFactory.h"
#include "libserver/ProtocolFactory.h"
#include "libserver/ScheduledServer.h"
#include "libserver/ServerConfig.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpEventLog.h"
#include "libsmtp/SmtpProtocol.h"
#include "libssl/Cipher.h"
#include "libssl/SecureSocket.h"
#include "libssl/SecureSocketConfig.h"
#include "libssl/SecureSocketManager.h"
#include "libssl/TlsError.h"
#include "libthread/Thread.h"

#include <chrono>
#include <cstdlib>
#include <stdexcept>
#include <unistd.h>

namespace tamrix {
namespace smtp {
namespace test {

// RecordingListener

RecordingListener::RecordingListener(Verdict verdict) : m_verdict(std::move(verdict)), m_disconnected(false)
{
}

// Protocol threads append while the test thread reads through events(), so every access to
// m_events takes the mutex.
void RecordingListener::note(const std::string& line)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_events.push_back(line);
}

// Records the line first, then returns the verdict's code for the event name, or 0 when there is
// no verdict. The verdict may also change the response.
unsigned int RecordingListener::ask(const std::string& event, const std::string& line, SmtpResponse& response)
{
    note(line);
    return m_verdict ? m_verdict(event, response) : 0;
}

unsigned int RecordingListener::connect(SmtpResponse& response, const net::SocketAddress& peer)
{
    return ask("connect", "connect " + peer.ip().toString(), response);
}

// The flag is set and waiters are woken under the mutex, so waitForDisconnect cannot miss the
// change between checking and waiting.
void RecordingListener::disconnect()
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_events.push_back("disconnect");
    m_disconnected = true;
    m_ended.notify_all();
}

unsigned int RecordingListener::helo(SmtpResponse& response, const std::string& name, bool ehlo)
{
    return ask(ehlo ? "ehlo" : "helo", std::string(ehlo ? "ehlo " : "helo ") + name, response);
}

namespace {

// Adds " key=value" for each parameter in container order. For example, a SIZE parameter of 100
// gives " SIZE=100".
std::string describe(const SmtpEventListener::Parameters& parameters)
{
    std::string text;
    for (const auto& p : parameters)
        text += " " + p.first + "=" + p.second;
    return text;
}

} // namespace

unsigned int RecordingListener::mailfrom(SmtpResponse& response, net::EmailAddress& sender,
                                         const Parameters& parameters)
{
    return ask("mailfrom", "mailfrom <" + sender.toString() + ">" + describe(parameters), response);
}

unsigned int RecordingListener::recipient(SmtpResponse& response, net::EmailAddress& recipient,
                                          const Parameters& parameters)
{
    // The verdict sees the address as received. Only afterwards is the local part "rewrite"
    // changed to "rewritten".
    const unsigned int result =
        ask("rcpt", "rcpt <" + recipient.toString() + ">" + describe(parameters), response);
    // A listener may rewrite the address: tests mark the ones to rewrite.
    if (recipient.localpart() == "rewrite")
        recipient.setLocalpart("rewritten");
    return result;
}

unsigned int RecordingListener::data(SmtpResponse& response)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // A new DATA starts a new message body, so bytes from an earlier transaction cannot carry
        // over.
        m_current.clear();
    }
    return ask("data", "data", response);
}

unsigned int RecordingListener::chunk(SmtpResponse& response, const void* bytes, unsigned long count)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Chunks add no event line. They only gather bytes and sizes and ask the verdict with the
        // name "chunk".
        m_current.append(static_cast<const char*>(bytes), count);
        m_chunks.push_back(count);
    }
    return m_verdict ? m_verdict("chunk", response) : 0;
}

unsigned int RecordingListener::endofdata(SmtpResponse& response)
{
    // Builds, for example, "endofdata from=<a@x> to=<b@y> size=12". The dsn part is added only
    // when DSN recipient entries exist. The body gathered since data() is stored as one message.
    std::string line = "endofdata from=<" + envelope()->mailfrom.toString() + "> to=";
    for (const net::EmailAddress& r : envelope()->recipients)
        line += "<" + r.toString() + ">";
    line += " size=" + std::to_string(envelope()->messageSize);
    if (!envelope()->dsn.rcptto.empty()) {
        line += " dsn=";
        for (const auto& entry : envelope()->dsn.rcptto)
            line += "<" + entry.first.toString() + ">";
    }
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        m_messages.push_back(m_current);
    }
    return ask("endofdata", line, response);
}

unsigned int RecordingListener::abortdata(SmtpResponse& response)
{
    return ask("abortdata", "abortdata", response);
}

unsigned int RecordingListener::reset(SmtpResponse& response)
{
    return ask("reset", "reset", response);
}

unsigned int RecordingListener::quit(SmtpResponse& response)
{
    return ask("quit", "quit", response);
}

unsigned int RecordingListener::xclient(SmtpResponse& response, const Xclient& xclient)
{
    std::string line = "xclient";
    // Only parameters in the XPARAMETER_AVAILABLE state are written to the line.
    if (xclient.addr.state() == XPARAMETER_AVAILABLE)
        line += " addr=" + xclient.addr.value().toString();
    if (xclient.helo.state() == XPARAMETER_AVAILABLE)
        line += " helo=" + xclient.helo.value();
    return ask("xclient", line, response);
}

unsigned int RecordingListener::xforward(SmtpResponse& response, const Xforward& xforward)
{
    std::string line = "xforward";
    if (xforward.name.state() == XPARAMETER_AVAILABLE)
        line += " name=" + xforward.name.value();
    return ask("xforward", line, response);
}

unsigned int RecordingListener::auth(SmtpResponse& response, const Auth& auth)
{
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        // Copied under the mutex so lastAuth() can return it from another thread.
        m_auth = auth;
    }
    return ask("auth", "auth " + auth.authcid, response);
}

unsigned int RecordingListener::starttls(SmtpResponse& response)
{
    return ask("starttls", "starttls", response);
}

void RecordingListener::tlsUpgraded(const std::list<ssl::Certificate>&, const ssl::Cipher& cipher)
{
    note("tls " + cipher.version);
}

void RecordingListener::tlsUpgradeFailed(const ssl::TlsError&)
{
    note("tls failed");
}

void RecordingListener::reject(const std::string& request, const SmtpMessageName& entry, const std::string&)
{
    // The line holds the reply code of the rejecting entry and the request, e.g. "reject 550
    // RCPT".
    note("reject " + std::to_string(entry.info.code) + " " + request);
}

void RecordingListener::abort(const std::string& message)
{
    note("abort " + message);
}

void RecordingListener::exception(const std::string& text)
{
    note("exception " + text);
}

bool RecordingListener::waitForDisconnect(double seconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // Waits at most the given seconds. The predicate returns true at once if the disconnect
    // already happened and covers spurious wakeups. The result is false on timeout.
    return m_ended.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return m_disconnected; });
}

// Returns a copy, so callers can go through it without holding the lock.
std::vector<std::string> RecordingListener::events() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_events;
}

std::vector<std::string> RecordingListener::events(const std::string& prefix) const
{
    std::vector<std::string> found;
    // Takes one snapshot and keeps the lines that start with prefix.
    for (const std::string& e : events())
        if (e.compare(0, prefix.size(), prefix) == 0)
            found.push_back(e);
    return found;
}

std::vector<std::string> RecordingListener::messages() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_messages;
}

std::vector<unsigned long> RecordingListener::chunkSizes() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_chunks;
}

Auth RecordingListener::lastAuth() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_auth;
}

// TestServer

class TestServer::Factory : public server::ProtocolFactory {
public:
    // Keeps a reference, so the Options given must outlive the factory. TestServer passes its own
    // m_options member.
    explicit Factory(const Options& options) : m_options(options) {}

    base::SharedPtr<server::Protocol> create(base::SharedPtr<net::Socket> socket) override
    {
        // For each connection: the protocol is built, the TLS manager is added if one is set, then
        // the optional SmtpEventLog is registered, then the recording listener.
        base::SharedPtr<SmtpProtocol> protocol = base::make_shared<SmtpProtocol>(socket, m_options.config);
        if (!m_options.tls.empty())
            protocol->add(m_options.tls);
        if (m_options.eventLog)
            protocol->enregister(base::make_shared<SmtpEventLog>(*m_options.eventLog));
        base::SharedPtr<RecordingListener> listener = base::make_shared<RecordingListener>(m_options.verdict);
        protocol->enregister(listener);
        {
            std::lock_guard<std::mutex> guard(m_mutex);
            m_sessions.push_back(listener);
        }
        // Wakes session(), which checks the size of m_sessions again under the lock.
        m_added.notify_all();
        return protocol;
    }

    // n is zero-based: this waits until more than n connections have been made, so session(0, t)
    // is the first. It throws runtime_error if that does not happen within the given seconds.
    base::SharedPtr<RecordingListener> session(std::size_t n, double seconds)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_added.wait_for(lock, std::chrono::duration<double>(seconds),
                              [this, n] { return m_sessions.size() > n; }))
            throw std::runtime_error("no session " + std::to_string(n));
        return m_sessions[n];
    }

private:
    const Options& m_options;
    std::mutex m_mutex;
    std::condition_variable m_added;
    std::vector<base::SharedPtr<RecordingListener>> m_sessions; // guarded by m_mutex
};

TestServer::TestServer(const Options& options) : m_options(options), m_running(true)
{
    // Built from the member m_options, not the parameter, so the factory's reference stays valid
    // as long as the server.
    m_factory = base::make_shared<Factory>(m_options);
    server::ServerConfig config;
    config.maxConnections = m_options.maxConnections;
    m_server = base::UniquePtr<server::ScheduledServer>(new server::ScheduledServer(config, m_factory));
    // Port 0 lets the system choose a port. m_address holds the address actually bound, for
    // clients to connect to.
    m_address = m_server->listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0));
    // Exceptions from run() are swallowed, so the thread always reaches the flag update that
    // stop() waits for.
    m_thread = thread::Thread::create(base::test::task([this] {
        try {
            m_server->run();
        } catch (...) {
        }
        std::lock_guard<std::mutex> guard(m_mutex);
        m_running = false;
        m_changed.notify_all();
    }));
}

TestServer::~TestServer()
{
    stop();
}

base::SharedPtr<RecordingListener> TestServer::session(std::size_t n, double seconds)
{
    return m_factory->session(n, seconds);
}

int TestServer::errors()
{
    return m_server->errors();
}

bool TestServer::stop(double seconds)
{
    // An empty thread handle means the server was already stopped, so stop() can be called again
    // by the destructor.
    if (m_thread.empty())
        return true;
    // Asks run() to return, then waits up to the given seconds for the thread to clear m_running.
    m_server->shutdown(server::SHUTDOWN_ALL);
    bool ended = false;
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        ended = m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [this] { return !m_running; });
    }
    if (!ended)
        return false; // the thread is left to the process's end
    // Dropping the handle makes later calls to stop() return at once.
    m_thread.reset();
    return true;
}

// TestClient

TestClient::TestClient(const net::SocketAddress& server, bool tls)
    : m_socket(net::DefaultSocketFactory::instance().open(server))
{
    // Bounds each read, so a server that stays silent fails the test instead of hanging it.
    m_socket->setConnectionTimeout(base::Timeout(TEST_WAIT));
    m_input = base::UniquePtr<io::InputStream>(new io::InputStream(m_socket));
    if (tls)
        startTls();
}

void TestClient::startTls()
{
    // The stream over the plain socket is dropped before the handshake, and a new one is made over
    // the secure socket, so later replies are read through TLS.
    m_input = base::UniquePtr<io::InputStream>();
    base::SharedPtr<ssl::SecureSocketManager> client = ssl::SecureSocketManager::create();
    m_socket = client->open(m_socket, base::Timeout(TEST_WAIT));
    m_socket->setConnectionTimeout(base::Timeout(TEST_WAIT));
    m_input = base::UniquePtr<io::InputStream>(new io::InputStream(m_socket));
}

TestClient::~TestClient() = default;

void TestClient::send(const std::string& bytes)
{
    // write may accept only part of the bytes, so it is called again with the remainder until
    // everything is sent.
    std::size_t sent = 0;
    while (sent < bytes.size())
        sent += m_socket->write(bytes.data() + sent, bytes.size() - sent);
}

std::string TestClient::reply()
{
    // A negative peek means the server closed before sending anything. This returns "<closed>"
    // instead of letting the read fail.
    if (m_input->peek() < 0)
        return "<closed>";
    SmtpResponse response;
    *m_input >> response;
    // Formats a reply as e.g. "250 first|second": a space after the code, then "|" between lines.
    std::string text = std::to_string(response.code());
    bool first = true;
    for (const std::string& line : response.lines()) {
        text += (first ? " " : "|") + line;
        first = false;
    }
    return text;
}

std::string TestClient::command(const std::string& line)
{
    send(line + "\r\n");
    return reply();
}

bool TestClient::closed()
{
    try {
        // The end of input counts as closed, and so does an IoException such as a connection reset
        // by the server.
        return m_input->peek() < 0;
    } catch (const io::IoException&) {
        return true; // reset by the server
    }
}

// Configuration and TLS

SmtpProtocolConfig fullConfig()
{
    // Uses the test wait as the command timeout and turns on all nine listed extensions.
    SmtpProtocolConfig config;
    config.domain = "mx.test.example";
    config.productName = "Sorvane";
    config.version = "4.0.0";
    config.commandTimeout = TEST_WAIT;
    for (SmtpExtension e : {EXTENSION_8BITMIME, EXTENSION_SIZE, EXTENSION_VRFY, EXTENSION_STARTTLS,
                            EXTENSION_XCLIENT, EXTENSION_XFORWARD, EXTENSION_AUTH, EXTENSION_PIPELINING,
                            EXTENSION_DSN})
        config.extensions.set(e);
    return config;
}

namespace {

struct TlsFiles {
    TlsFiles() : dir("libsmtp-test")
    {
        // Makes a self-signed P-256 certificate whose CN matches the configured domain. Its key
        // has no passphrase (-nodes), and the tool's output is silenced. A failed command throws.
        const std::string command = "openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 3650 "
                                    "-subj /CN=mx.test.example -keyout " +
                                    dir.path("key.pem") + " -out " + dir.path("cert.pem") + " >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            throw std::runtime_error("openssl could not make a test certificate");
    }

    base::test::TempDir dir;
};

TlsFiles& tlsFiles()
{
    // A function-local static is built once, on first use, so the certificate is made at most once
    // per process and its TempDir lasts until exit.
    static TlsFiles files;
    return files;
}

} // namespace

std::string certificateFile()
{
    return tlsFiles().dir.path("cert.pem");
}

std::string keyFile()
{
    return tlsFiles().dir.path("key.pem");
}

base::SharedPtr<ssl::SecureSocketManager> serverTls()
{
    ssl::SecureSocketConfig config;
    // A server-side TLS configuration that uses the generated certificate and key.
    config.tlsParty = ssl::TLS_SERVER;
    config.certificate = io::Path(certificateFile());
    config.privateKey = io::Path(keyFile());
    return ssl::SecureSocketManager::create(config);
}

bool haveProgram(const std::string& path)
{
    return ::access(path.c_str(), X_OK) == 0;
}

// Shows CR and LF as the two-character text \r and \n, so a line like "a\r\n" reads as a\r\n in
// failure output.
std::string visible(const std::string& bytes)
{
    std::string out;
    for (char c : bytes) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

} // namespace test
} // namespace smtp
} // namespace tamrix
