#include "SmtpInHarness.h"

#include "common/Logging.h"
#include "libbase/tests/LambdaTask.h"
#include "libbase/tests/support/ChildProcess.h"
#include "libdebug/Assert.h"
#include "libdns/DnsResolverConfig.h"
#include "libdns/tests/LocalPorts.h"
#include "libdns/tests/LocalResolverFiles.h"
#include "libio/SpoolDevice.h"
#include "libio/Spooler.h"
#include "liblog/Catalogue.h"
#include "liblog/Sections.h"
#include "liblog/SinkConfig.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libnet/HostPort.h"
#include "libnet/IpAddress.h"
#include "libnet/Socket.h"
#include "libnet/posix/DefaultResolver.h"
#include "libserver/ProtocolFactory.h"
#include "libserver/ScheduledServer.h"
#include "libserver/ServerConfig.h"
#include "libsmtp/ProtocolVariant.h"
#include "libsmtp/SmtpClientFactory.h"
#include "libsmtp/SmtpClientPool.h"
#include "libsmtp/SmtpEventListener.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpProtocol.h"
#include "libsmtp/SmtpResponse.h"
#include "libthread/Thread.h"
#include "mgmt/SmtpConnectionInfo.h"
#include "mgmt/SmtpConnectionRecord.h"
#include "mgmt/SmtpServiceInRecord.h"
#include "smtpin/ProtocolFactory.h"

#include <chrono>
#include <stdexcept>
#include <unistd.h>

namespace tamrix {
namespace sorvane {
namespace smtpin {
namespace test {

// KeepingSink

KeepingSink::KeepingSink() : log::Sink(log::SinkConfig(log::Range(log::levels::DEBUG, log::levels::EMERGENCY))) {}

// The level is ignored here, since the sink's range already spans DEBUG to EMERGENCY.
void KeepingSink::write(log::levels::Level, const std::string& text)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_lines.push_back(text);
}

std::vector<std::string> KeepingSink::lines() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    // Returns a copy, so the caller can scan it while the server thread keeps writing.
    return m_lines;
}

bool KeepingSink::has(const std::string& text) const
{
    // Scans a snapshot from lines(), so the lock is not held during the search; a substring match
    // is enough, so "550" matches any line that contains it.
    for (const std::string& line : lines())
        if (line.find(text) != std::string::npos)
            return true;
    return false;
}

// Fake queries

bool FakeBlacklist::isBlacklisted(const net::IpAddress& client, const net::EmailAddress&,
                                  const net::EmailAddress& recipient, policy::BlacklistReason& reason)
{
    {
        // Records the client before any outcome, so clients() also lists questions that then
        // threw.
        std::lock_guard<std::mutex> guard(m_mutex);
        m_clients.push_back(client.toString());
    }
    // A failing recipient throws only after being recorded.
    if (failing.count(recipient.toString()) != 0)
        throw std::runtime_error("blacklist unreachable");
    const auto found = listed.find(recipient.toString());
    if (found == listed.end())
        return false;
    // The reason is written only on a match; on a miss the caller's value stays as it was.
    reason = found->second;
    return true;
}

std::vector<std::string> FakeBlacklist::clients() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_clients;
}

policy::BatvPolicy FakeBatvPolicies::getBatvPolicy(const net::IpAddress&, const net::EmailAddress&,
                                                   const net::EmailAddress& recipient)
{
    // Decided by the recipient text alone; client and sender play no part.
    return enforced.count(recipient.toString()) != 0 ? policy::BATV_ENFORCED : policy::BATV_OPTIONAL;
}

void RelayStandIn::execute(smtp::SmtpTransaction&, const std::string&)
{
    throw std::logic_error("the inbound service relays no mail");
}

void RelayStandIn::execute(smtp::SmtpTransaction&, const net::HostPort&)
{
    throw std::logic_error("the inbound service relays no mail");
}

base::SharedPtr<smtp::SmtpClientPool> RelayStandIn::create(const common::SmtpOutPoolConfig& settings,
                                                           net::SocketFactory& socketFactory)
{
    // Works on a copy of the pool's client settings, so only the server list differs: every
    // configured server is dropped and the one relay address is put under key 0.
    smtp::SmtpClientFactoryConfig factory = settings.factory;
    factory.servers.clear();
    factory.servers[0].push_back(net::HostPort(m_relay.ip().toString(), m_relay.port()));
    return base::make_shared<smtp::SmtpClientPool>(
        base::make_shared<smtp::SmtpClientFactory>(socketFactory, net::DefaultResolver::instance(), factory),
        settings.pool);
}


bool FakeLocalDomains::isLocalDomain(const net::DomainName& domain)
{
    // Checked before membership, so a domain in both sets throws.
    if (failing.count(domain.toString()) != 0)
        throw std::runtime_error("local domains unreachable");
    return domains.count(domain.toString()) != 0;
}

bool FakeRecipients::isValidRecipient(const net::EmailAddress& recipient)
{
    // As with domains, failing wins over membership.
    if (failing.count(recipient.toString()) != 0)
        throw std::runtime_error("recipients unreachable");
    return recipients.count(recipient.toString()) != 0;
}

// FakeArbiter

arbiter::ArbiterStatus FakeArbiter::process(const smtp::SmtpEnvelope&, io::SpoolDevice& message,
                                            smtp::SmtpResponse& response)
{
    std::string mail;
    // Rewinds so the whole message is read, whatever position the device was left at.
    message.seek(0, io::FROM_BEGIN);
    char buffer[4096];
    // Reads 4096-byte blocks until read returns 0; a 10000-byte mail takes reads of 4096, 4096 and
    // 1808, then a fourth that returns 0.
    for (std::size_t got = message.read(buffer, sizeof buffer); got > 0; got = message.read(buffer, sizeof buffer))
        mail.append(buffer, got);
    std::lock_guard<std::mutex> guard(m_mutex);
    // The mail is kept before the failure check, so mails() holds it even when process throws.
    m_mails.push_back(mail);
    if (!m_failure.empty())
        throw std::runtime_error(m_failure);
    // Ids run SV1, SV2, … across all mails of this arbiter; the counter rises only on calls that
    // do not throw.
    response.bindings().set(common::VAR_ARBITER_SVID, "SV" + std::to_string(++m_count));
    response.bindings().set("message", m_message);
    return m_status;
}

// Takes effect from the next process call; the shared lock keeps a call from seeing status,
// message and failure from different answers.
void FakeArbiter::answer(arbiter::ArbiterStatus status, const std::string& message, const std::string& failure)
{
    std::lock_guard<std::mutex> guard(m_mutex);
    m_status = status;
    m_message = message;
    m_failure = failure;
}

std::vector<std::string> FakeArbiter::mails() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_mails;
}

// SmtpInHarness

log::Log harnessLog(KeepingSink& sink)
{
    // The message catalogue stays empty; only the three sections set here reach the sink.
    log::MessageCatalogue messages;
    log::SectionCatalogue sections;
    sections.set(smtp::logging::LOG_SECTION_SMTP);
    sections.set(common::LOG_SECTION_GUARDLINE);
    sections.set(log::sections::LOG_SECTION_GENERAL);
    return log::Log(sink, messages, sections);
}

// Counts the ends of the sessions: registered last, it hears every
// disconnect whatever the checks answered.
class SmtpInHarness::EndMarker : public smtp::SmtpEventListener {
public:
    explicit EndMarker(SmtpInHarness& harness) : m_harness(harness) {}

    // Wakes waitForSessions, which compares m_ended with the count it awaits.
    void disconnect() override
    {
        std::lock_guard<std::mutex> guard(m_harness.m_mutex);
        ++m_harness.m_ended;
        m_harness.m_changed.notify_all();
    }

private:
    SmtpInHarness& m_harness;
};

// Notes the connection row after each event the connection table saw;
// registered right after the table.
class SmtpInHarness::RowProbe : public smtp::SmtpEventListener {
public:
    // The record is a second one for the same connection id; the probe only reads its info().
    RowProbe(SmtpInHarness& harness, base::SharedPtr<mgmt::SmtpConnectionRecord> record)
        : m_harness(harness), m_record(std::move(record))
    {
    }

    // Each hook goes through note, which always answers 0.
    unsigned int connect(smtp::SmtpResponse&, const net::SocketAddress&) override { return note("connect"); }
    unsigned int helo(smtp::SmtpResponse&, const std::string&, bool ehlo) override
    {
        return note(ehlo ? "ehlo" : "helo");
    }
    unsigned int data(smtp::SmtpResponse&) override { return note("data"); }
    unsigned int chunk(smtp::SmtpResponse&, const void*, unsigned long) override { return note("chunk"); }
    unsigned int endofdata(smtp::SmtpResponse&) override { return note("endofdata"); }
    unsigned int reset(smtp::SmtpResponse&) override { return note("reset"); }
    unsigned int xclient(smtp::SmtpResponse&, const smtp::Xclient&) override { return note("xclient"); }
    unsigned int auth(smtp::SmtpResponse&, const smtp::Auth&) override { return note("auth"); }
    unsigned int starttls(smtp::SmtpResponse&) override { return note("starttls"); }
    void tlsUpgraded(const std::list<ssl::Certificate>&, const ssl::Cipher&) override { note("tls"); }
    void reject(const std::string&, const smtp::SmtpMessageName&, const std::string&) override { note("reject"); }
    using smtp::SmtpEventListener::mailfrom;
    using smtp::SmtpEventListener::recipient;
    // The using-declarations above keep the base's other mailfrom and recipient overloads visible
    // beside these overrides.
    unsigned int mailfrom(smtp::SmtpResponse&, const net::EmailAddress&, const Parameters&) override
    {
        return note("mailfrom");
    }
    unsigned int recipient(smtp::SmtpResponse&, const net::EmailAddress&, const Parameters&) override
    {
        return note("rcpt");
    }

private:
    // The row is read and formatted before the harness mutex is taken, so the record's lookup
    // never runs under that lock.
    unsigned int note(const std::string& event)
    {
        std::string line;
        {
            const auto row = m_record->info();
            line = event + " state=" + std::to_string(row->state) + " variant=" + smtp::toString(row->flags) +
                   " helo=" + row->helo + " commands=" + std::to_string(row->commands.value().first) +
                   " recipients=" + std::to_string(row->recipients.value().first) +
                   " bytes=" + std::to_string(row->bytes.value().first) +
                   " mails=" + std::to_string(row->mails.value().first) +
                   " errors=" + std::to_string(row->errors.value().first);
        }
        std::lock_guard<std::mutex> guard(m_harness.m_mutex);
        m_harness.m_rows.push_back(line);
        return 0;
    }

    SmtpInHarness& m_harness;
    base::SharedPtr<mgmt::SmtpConnectionRecord> m_record;
};

// The service's factory with the probes after its chain.
class SmtpInHarness::Factory : public server::ProtocolFactory {
public:
    explicit Factory(SmtpInHarness& harness) : m_harness(harness) {}

    // Lets the service build the protocol with its whole listener chain, then appends the probes,
    // so they run after every check and EndMarker comes last of all.
    base::SharedPtr<server::Protocol> create(base::SharedPtr<net::Socket> socket) override
    {
        base::SharedPtr<server::Protocol> made = m_harness.m_service->create(socket);
        // Registering probes and reading the connection id need SmtpProtocol, so any other
        // protocol type fails the assertion.
        auto* protocol = dynamic_cast<smtp::SmtpProtocol*>(made.get());
        TAMRIX_ASSERT(protocol != nullptr);
        // RowProbe is added only with counters on, as the Options default has them.
        if (m_harness.m_options.settings.snmpEnabled)
            // A record of its own reads the row the service's record keeps.
            protocol->enregister(base::make_shared<RowProbe>(
                m_harness, base::make_shared<mgmt::SmtpConnectionRecord>(m_harness.m_mgmt.monitor,
                                                                         protocol->connectionId(), mgmt::DIRECTION_IN)));
        protocol->enregister(base::make_shared<EndMarker>(m_harness));
        {
            std::lock_guard<std::mutex> guard(m_harness.m_mutex);
            // Appended as each connection is created, which gives connectionIds() its order.
            m_harness.m_sessions.push_back(protocol->connectionId());
        }
        return made;
    }

    // Cleanup is left entirely to the service's factory.
    void cleanup() override { m_harness.m_service->cleanup(); }

private:
    SmtpInHarness& m_harness;
};

// Defaults every test starts from: a fixed domain, product and version so banners and headers are
// predictable, a command timeout equal to HARNESS_WAIT, five extensions turned on and counters on
// for RowProbe; recipients, TLS queries and relay stay empty.
SmtpInHarness::Options::Options()
    : localDomains(base::make_shared<FakeLocalDomains>()), blacklist(base::make_shared<FakeBlacklist>()),
      batv(base::make_shared<FakeBatvPolicies>())
{
    settings.protocol.domain = "mx.test.example";
    settings.protocol.productName = "Sorvane";
    settings.protocol.version = "4.0.0";
    settings.protocol.commandTimeout = HARNESS_WAIT;
    for (smtp::SmtpExtension e : {smtp::EXTENSION_8BITMIME, smtp::EXTENSION_SIZE, smtp::EXTENSION_XCLIENT,
                                  smtp::EXTENSION_XFORWARD, smtp::EXTENSION_PIPELINING})
        settings.protocol.extensions.set(e);
    settings.snmpEnabled = true;
}

// m_log is built from m_sink, which is declared before it and so already constructed.
SmtpInHarness::SmtpInHarness(const Options& options)
    : m_options(options), m_log(harnessLog(m_sink)), m_mgmt("engine test", "daemon test"), m_running(true),
      m_ended(0)
{
    m_spooler = base::UniquePtr<io::Spooler>(new io::Spooler(m_options.settings.spooler));
    m_service = base::UniquePtr<ProtocolFactory>(new ProtocolFactory(
        *m_spooler, m_mgmt, m_options.settings, m_options.settings.server.maxConnections, true, m_log, nullptr,
        localResolverSettings(m_resolverFiles, m_options.dnsPort)));
    // Wired before the server listens, so every connection sees the fakes.
    m_wiring.wire(*m_service, m_options, m_arbiter);
    m_factory = base::make_shared<Factory>(*this);
    server::ServerConfig config;
    m_server = base::UniquePtr<server::ScheduledServer>(new server::ScheduledServer(config, m_factory));
    // Port 0 lets the system choose; the address returned is what address() gives and what the
    // management module's inbound service record gets.
    m_address = m_server->listen(net::SocketAddress(net::IpAddress::LOCALHOST, 0));
    m_mgmt.createServiceIn(m_address);
    // Everything run throws is swallowed, so the thread always reaches the flag update that stop
    // waits for.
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

SmtpInHarness::~SmtpInHarness()
{
    stop();
}

// Shuts the server down, then waits up to HARNESS_WAIT for the thread to clear m_running; only
// then is the thread released.
void SmtpInHarness::stop()
{
    m_server->shutdown(server::SHUTDOWN_ALL);
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_changed.wait_for(lock, std::chrono::duration<double>(HARNESS_WAIT), [this] { return !m_running; }))
        return; // the thread is left to the process's end
    // Unlocks first, so the mutex is not held while the thread object is released.
    lock.unlock();
    m_thread.reset();
}

bool SmtpInHarness::waitForSessions(unsigned int n, double seconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate is checked before waiting and at each wake-up, so sessions that ended before
    // the call count; false only when time ran out with m_ended still below n.
    return m_changed.wait_for(lock, std::chrono::duration<double>(seconds), [this, n] { return m_ended >= n; });
}

std::vector<std::string> SmtpInHarness::connectionIds() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_sessions;
}

std::vector<std::string> SmtpInHarness::rows() const
{
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_rows;
}

// The client

namespace {

const char* const DIALOGUE_SCRIPT = R"PY(
import smtplib, sys
port, source = int(sys.argv[1]), sys.argv[2]
def show(code, text):
    if isinstance(text, bytes):
        text = text.decode('utf-8', 'replace')
    print('%d %s' % (code, text.replace('\n', '|')), flush=True)
client = smtplib.SMTP(timeout=20, source_address=(source, 0))
try:
    show(*client.connect('127.0.0.1', port))
    client._host = 'mx.test.example'
    for command in sys.argv[3:]:
        if command.startswith('STARTTLS'):
            import ssl
            context = ssl._create_unverified_context()
            files = command.split()[1:]
            if files:
                context.load_cert_chain(files[0], files[1])
            show(*client.starttls(context=context))
        elif command.startswith('DATA '):
            code, text = client.docmd('DATA')
            if code != 354:
                show(code, text)
                continue
            body = command[5:].replace('\n', '\r\n')
            client.send((body + '\r\n.\r\n').encode())
            show(*client.getreply())
        else:
            show(*client.docmd(command))
except smtplib.SMTPServerDisconnected:
    print('<closed>', flush=True)
)PY";

} // namespace

std::vector<std::string> smtpDialogue(const SmtpInHarness& harness, const std::vector<std::string>& commands,
                                      const std::string& source)
{
    return smtpDialogueAt(harness.address(), commands, source);
}

std::vector<std::string> smtpDialogueAt(const net::SocketAddress& address, const std::vector<std::string>& commands,
                                        const std::string& source)
{
    std::vector<std::string> argv = {"/usr/bin/python3", "-c", DIALOGUE_SCRIPT, std::to_string(address.port()),
                                     source};
    argv.insert(argv.end(), commands.begin(), commands.end());
    // No input is given to the child; HARNESS_WAIT is passed as the wait.
    const tamrix::test::CommandResult result = tamrix::test::runCommand(argv, std::string(), HARNESS_WAIT);
    std::vector<std::string> replies;
    std::string::size_type start = 0;
    // Splits on newlines; a final newline makes no empty entry because the loop stops once start
    // reaches the size, so "250 ok\n<closed>\n" gives two replies.
    while (start < result.output.size()) {
        std::string::size_type end = result.output.find('\n', start);
        if (end == std::string::npos)
            end = result.output.size();
        replies.push_back(result.output.substr(start, end - start));
        start = end + 1;
    }
    return replies;
}

dns::DnsResolverConfig localResolverSettings(dns::test::LocalResolverFiles& files, std::uint16_t port)
{
    // One try of one second for each query.
    files.write("options timeout:1 attempts:1\n");
    dns::DnsResolverConfig config;
    config.nameservers.assign(1, net::IpAddress::LOCALHOST);
    // For 0 a free port is picked, one no name server is known to use, so lookups go unanswered
    // within that second.
    config.port = port != 0 ? port : dns::test::freePort();
    return config;
}

void useServerTls(SmtpInConfig& settings, const std::string& certificate, const std::string& key)
{
    // The extension and both files are set together; the defaults test checks all three start off.
    settings.protocol.extensions.set(smtp::EXTENSION_STARTTLS);
    settings.tls.Certificate = io::Path(certificate.c_str());
    settings.tls.PrivateKey = io::Path(key.c_str());
}

bool havePeer(const std::string& path)
{
    // X_OK asks about execute permission; a path that does not exist also gives false.
    return ::access(path.c_str(), X_OK) == 0;
}

} // namespace test
} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
