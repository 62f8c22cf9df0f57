#include "libsmtp/SmtpProtocol.h"

#include "libbase/Ascii.h"
#include "libbase/Convert.h"
#include "libbase/StopWatch.h"
#include "libbase/StringTools.h"
#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libdebug/Assert.h"
#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputStream.h"
#include "libnet/CancelableSocket.h"
#include "libnet/OperationCancelled.h"
#include "libnet/OperationTimedOut.h"
#include "libnet/Socket.h"
#include "libnet/SocketAddress.h"
#include "libscheduler/FiberExceptions.h"
#include "libsmtp/Auth.h"
#include "libsmtp/SaslMechanism.h"
#include "libsmtp/SmtpDataReader.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpEventListener.h"
#include "libsmtp/SmtpEventMultiplexer.h"
#include "libsmtp/SmtpMessages.h"
#include "libsmtp/SmtpProtocolConfig.h"
#include "libsmtp/SmtpRequest.h"
#include "libsmtp/SmtpResponse.h"
#include "libsmtp/SmtpVariables.h"
#include "libssl/SecureSocket.h"
#include "libssl/SecureSocketManager.h"
#include "libssl/TlsError.h"
#include "libthread/Mutex.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <list>
#include <mutex>
#include <string>
#include <vector>

namespace tamrix {
namespace smtp {

using namespace variables;

const char* const SmtpProtocol::PROMPT_AUTH_USER = "VXNlcm5hbWU6";
const char* const SmtpProtocol::PROMPT_AUTH_PASS = "UGFzc3dvcmQ6";

namespace {

// Results of the steps and of the listeners' answering events.
const unsigned int CONTINUE = 0;
const unsigned int REFUSED = 1;
const unsigned int CLOSE = 2;

// Granularity of a cancellation: the longest a shutdown waits for a
// blocked read to notice it.
const double CANCEL_SLICE = 1.0;

// Input read per turn while an oversized or refused message is thrown
// away; the command deadline is renewed after each.
const std::size_t DISCARD_BLOCK = 4096;

// The reply code of the SASL challenges; they have no catalogue entry.
const unsigned int SASL_CHALLENGE = 334;

// What the reject event shows of a request that carries credentials: the
// decoded secret is one Base64 step away from the line.
const char* const HIDDEN_CREDENTIALS = "***";

// Whether a SIZE value (RFC 1870: decimal digits) declares no more than
// the limit; a count too large for any counter declares more. Anything but
// digits is malformed.
bool fitsMailsize(const std::string& value, std::uint32_t limit)
{
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos)
        throw io::ParseFailed("invalid SIZE parameter", __FILE__, __LINE__);
    const std::string::size_type first = value.find_first_not_of('0');
    if (first == std::string::npos)
        return true;
    // Ten digits hold every 32-bit limit; more are always beyond it.
    if (value.size() - first > 10)
        return false;
    return base::strtoi<std::uint64_t>(value.substr(first), 10) <= limit;
}

// Follows the length of the message's lines across its chunks as the relay
// sends them on: each CR and each LF ends a line there (either goes out as
// CR LF). The data is the sender's text, the transparency dot already taken
// off; the one the relay puts back is not part of the line's length either,
// so a line of the largest length that starts with a dot passes everywhere.
// False as soon as a line is longer than the limit.
bool linesWithinLimit(const char* data, std::size_t size, std::size_t& length)
{
    for (std::size_t i = 0; i < size; ++i) {
        const char c = data[i];
        if (c == '\r' || c == '\n') {
            length = 0;
            continue;
        }
        ++length;
        if (length > SmtpProtocol::MAX_DATA_LINE_LENGTH)
            return false;
    }
    return true;
}

bool isSaslMechanism(const std::string& name)
{
    for (const char* known : SASL_MECHANISM_NAMES)
        if (base::equalNoCase(name, known))
            return true;
    return false;
}

// An AUTH command line keeps its verb and a mechanism of the known names;
// whatever follows is hidden. Other lines are returned unchanged.
std::string withoutCredentials(const std::string& line)
{
    const std::string::size_type verb = 4;
    if (!base::startsWithNoCase(line, "AUTH") || (line.size() > verb && base::ascii::isAlnum(line[verb])))
        return line;
    std::string shown = line.substr(0, verb);
    const std::string::size_type start = line.find_first_not_of(' ', verb);
    if (start == std::string::npos)
        return shown;
    const std::string::size_type end = line.find(' ', start);
    const std::string mechanism = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (line[verb] == ' ' && isSaslMechanism(mechanism)) {
        shown += " " + mechanism;
        if (end == std::string::npos || line.find_first_not_of(' ', end) == std::string::npos)
            return shown;
    }
    return shown + " " + HIDDEN_CREDENTIALS;
}

// Runs a step at the end of a session whose failure must not stop the
// rest of the clean-up; only the request to end the fiber passes.
template <class Step>
void guarded(Step step)
{
    try {
        step();
    } catch (const scheduler::AbortFiber&) {
        throw;
    } catch (...) {
    }
}

} // namespace

class SmtpProtocol::Implementation {
public:
    enum State { STATE_INITIAL = 0, STATE_HELO = 1, STATE_MAIL = 2, STATE_RCPT = 3, STATE_DATA = 4 };
    enum TlsState { TLS_STATE_OFF = 0, TLS_STATE_PENDING = 1, TLS_STATE_ACTIVE = 2, TLS_STATE_FAILED = 3 };
    enum AuthState { AUTH_STATE_OFF = 0, AUTH_STATE_NEGOTIATE = 1, AUTH_STATE_DONE = 2 };
    // How the session loop was left.
    enum Ending { ENDED = 0, TIMED_OUT, CONNECTION_LOST, CANCELLED, FAILED };

    Implementation(const base::SharedPtr<net::Socket>& socket, const SmtpProtocolConfig& config);

    void add(const base::SharedPtr<ssl::SecureSocketManager>& manager) { m_secureSocketManager = manager; }
    void enregister(const base::SharedPtr<SmtpEventListener>& listener);
    const std::vector<base::SharedPtr<SmtpEventListener>>& listeners() const { return m_multiplexer.listeners(); }
    const std::string& connectionId() const { return m_envelope.connectionId; }
    void run();
    void shutdown();

private:
    bool extension(SmtpExtension e) const { return m_config.extensions.isSet(e); }
    bool esmtp() const { return m_envelope.protocol.isSet(VARIANT_ESMTP); }
    // A session time-out of 0 sets no limit, as a command time-out of 0 does.
    bool sessionExpired() const
    {
        return m_config.sessionTimeout > 0.0 && m_stopWatch.elapsed().seconds() > m_config.sessionTimeout;
    }

    unsigned int handleConnect();
    unsigned int handleRequest();
    unsigned int handleCommand();
    unsigned int dispatch();

    unsigned int helo(bool ehlo);
    unsigned int mailfrom();
    unsigned int recipient();
    unsigned int data();
    unsigned int reset();
    unsigned int quit();
    unsigned int noop();
    unsigned int verify();
    unsigned int expand();
    unsigned int help();
    unsigned int starttls();
    unsigned int auth();
    unsigned int xclient();
    unsigned int xforward();

    unsigned int authNegotiate();
    unsigned int authResponse(const std::string& text, bool initial);
    unsigned int authRefused(const SmtpMessageName& entry);
    unsigned int authVerdict();
    void forgetAuth();

    unsigned int readData();
    // False when the deadline passed while discarding.
    bool discardData(SmtpDataReader& reader);
    bool hasData();

    void tlsUpgrade();
    void setSocket(const base::SharedPtr<net::Socket>& socket);
    void renewDeadline();

    void setResponse(const SmtpMessageName& entry);
    unsigned int reject(const SmtpMessageName& entry, bool counted = true);
    unsigned int abort(const SmtpMessageName& entry);
    unsigned int listenerVerdict(unsigned int result);
    void flushResponse();
    std::string lastRequest();
    void clearState();
    void finish(Ending ending, const std::string& text);

    const SmtpProtocolConfig& m_config;
    std::vector<std::string> m_helpCommands;
    std::vector<std::string> m_ehloKeywords;
    SmtpEventMultiplexer m_multiplexer;
    base::SharedPtr<ssl::SecureSocketManager> m_secureSocketManager;
    base::SharedPtr<net::CancelableSocket> m_cancelableSocket; // guarded by m_mutex
    base::UniquePtr<io::InputStream> m_input;
    base::UniquePtr<io::OutputStream> m_output;
    std::int64_t m_requestStart;
    // The current request is a line of a SASL exchange.
    bool m_saslLine;
    SmtpEnvelope m_envelope;
    State m_state;
    TlsState m_tlsState;
    AuthMode m_authMode;
    AuthState m_authState;
    int m_loginStep;
    unsigned int m_authFailures;
    std::uint64_t m_errors;
    std::uint64_t m_replies;
    const SmtpMessageName* m_replyName;
    SmtpResponse m_response;
    base::StopWatch m_stopWatch;
    std::vector<char> m_chunk;
    std::atomic<bool> m_shutdown;
    // Only for the exchange of the cancelable socket with shutdown(), which
    // may come from another thread; never held across a wait.
    thread::Mutex m_mutex;
};

SmtpProtocol::Implementation::Implementation(const base::SharedPtr<net::Socket>& socket,
                                             const SmtpProtocolConfig& config)
    : m_config(config),
      m_requestStart(0),
      m_saslLine(false),
      m_state(STATE_INITIAL),
      m_tlsState(TLS_STATE_OFF),
      m_authMode(AUTH_MODE_DISABLED),
      m_authState(AUTH_STATE_OFF),
      m_loginStep(0),
      m_authFailures(0),
      m_errors(0),
      m_replies(0),
      m_replyName(nullptr),
      m_chunk(CHUNK_SIZE),
      m_shutdown(false)
{
    if (extension(EXTENSION_STARTTLS))
        TAMRIX_ASSERT(!m_config.tlsOnConnect);
    setResponse(SMTP_MSG_OK);
    setSocket(socket);
    m_envelope.local = socket->localAddress();
    m_envelope.peer = socket->peerAddress();
    m_envelope.connectionId =
        base::generateUniqueId(m_envelope.local.hexCoded() + "-" + m_envelope.peer.hexCoded());
    m_authMode = m_config.auth.get(m_envelope.peer.ip());

    m_helpCommands = {"HELO", "EHLO", "QUIT", "NOOP", "RSET", "MAIL", "RCPT", "DATA", "HELP"};
    m_ehloKeywords = {"HELP"};
    if (extension(EXTENSION_STARTTLS)) {
        m_ehloKeywords.push_back("STARTTLS");
        m_helpCommands.push_back("STARTTLS");
    }
    if (extension(EXTENSION_VRFY)) {
        m_ehloKeywords.push_back("VRFY");
        m_helpCommands.push_back("VRFY");
    }
    if (extension(EXTENSION_8BITMIME))
        m_ehloKeywords.push_back("8BITMIME");
    if (extension(EXTENSION_SIZE))
        m_ehloKeywords.push_back("SIZE " + std::to_string(m_config.maxMailsize));
    if (extension(EXTENSION_AUTH) && m_authMode != AUTH_MODE_DISABLED && !m_config.auth.requireTls) {
        m_ehloKeywords.push_back("AUTH PLAIN LOGIN");
        m_helpCommands.push_back("AUTH");
    }
    if (extension(EXTENSION_XCLIENT)) {
        m_ehloKeywords.push_back("XCLIENT NAME ADDR PORT PROTO HELO");
        m_helpCommands.push_back("XCLIENT");
    }
    if (extension(EXTENSION_XFORWARD)) {
        m_ehloKeywords.push_back("XFORWARD NAME ADDR PORT PROTO HELO SOURCE");
        m_helpCommands.push_back("XFORWARD");
    }
    if (extension(EXTENSION_PIPELINING))
        m_ehloKeywords.push_back("PIPELINING");
    if (extension(EXTENSION_DSN))
        m_ehloKeywords.push_back("DSN");
}

void SmtpProtocol::Implementation::enregister(const base::SharedPtr<SmtpEventListener>& listener)
{
    if (!listener.empty()) {
        listener->setEnvelope(&m_envelope);
        listener->setMessages(&m_config.messages);
    }
    m_multiplexer.enregister(listener);
}

void SmtpProtocol::Implementation::shutdown()
{
    m_shutdown = true;
    std::lock_guard<thread::Mutex> guard(m_mutex);
    if (!m_cancelableSocket.empty())
        m_cancelableSocket->cancel(net::IoFlags(net::IO_READ));
}

// Session

void SmtpProtocol::Implementation::run()
{
    m_stopWatch.start();
    Ending ending = ENDED;
    std::string text;
    // Nothing in the handlers below may park the fiber: they only note
    // what happened, and finish() acts on it.
    try {
        unsigned int result = handleConnect();
        for (;;) {
            flushResponse();
            if (result == CLOSE)
                break;
            result = handleRequest();
        }
    } catch (const scheduler::AbortFiber&) {
        throw;
    } catch (const net::OperationTimedOut&) {
        ending = TIMED_OUT;
    } catch (const io::IoException&) {
        ending = CONNECTION_LOST;
    } catch (const net::OperationCancelled&) {
        ending = CANCELLED;
    } catch (...) {
        ending = FAILED;
        text = debug::what();
    }
    finish(ending, text);
}

void SmtpProtocol::Implementation::finish(Ending ending, const std::string& text)
{
    switch (ending) {
    case TIMED_OUT:
        guarded([this] { abort(SMTP_MSG_COMMAND_TIMEOUT); });
        break;
    case CONNECTION_LOST:
        // The client has gone or the connection broke: nothing more is sent.
        m_response.clear();
        break;
    case CANCELLED:
        guarded([this] { abort(SMTP_MSG_NOT_AVAILABLE); });
        break;
    case FAILED:
        guarded([this, &text] { m_multiplexer.exception(text); });
        guarded([this] { abort(SMTP_MSG_LOCAL_ERROR); });
        break;
    case ENDED:
        break;
    }
    if (m_response.type() != SmtpResponse::PositiveCompletion)
        guarded([this] { flushResponse(); });
    guarded([this] { m_multiplexer.disconnect(); });
}

unsigned int SmtpProtocol::Implementation::handleConnect()
{
    setResponse(SMTP_MSG_BANNER);
    unsigned int result = listenerVerdict(m_multiplexer.connect(m_response, m_envelope.peer));
    if (m_config.tlsOnConnect)
        tlsUpgrade();
    if (m_shutdown && result == CONTINUE)
        result = abort(SMTP_MSG_NOT_AVAILABLE);
    return result;
}

unsigned int SmtpProtocol::Implementation::handleRequest()
{
    if (m_shutdown)
        return abort(SMTP_MSG_NOT_AVAILABLE);
    if (sessionExpired())
        return abort(SMTP_MSG_SESSION_TIMEOUT);
    if (m_state == STATE_DATA)
        return readData();
    if (m_tlsState == TLS_STATE_PENDING)
        tlsUpgrade();
    const unsigned int result = handleCommand();
    if (result == CONTINUE && !extension(EXTENSION_PIPELINING) && hasData())
        return abort(SMTP_MSG_PIPELINING);
    return result;
}

unsigned int SmtpProtocol::Implementation::handleCommand()
{
    // Waits for the next request; a client that has gone ends the session.
    if (m_input->peek() < 0)
        throw io::IoException("Premature EOF", __FILE__, __LINE__);
    // The session may have grown old while its client was silent.
    if (sessionExpired())
        return abort(SMTP_MSG_SESSION_TIMEOUT);
    ++m_envelope.commands;
    m_requestStart = m_input->tell();
    const bool negotiating = m_authState == AUTH_STATE_NEGOTIATE;
    m_saslLine = negotiating;
    std::string error;
    try {
        return dispatch();
    } catch (const io::ParseFailed& e) {
        error = e.message();
    } catch (const io::RewindFailed& e) {
        // A grammar that had to give back more than the input keeps: as
        // malformed as any other line.
        error = e.message();
    }
    // A malformed SASL response ends the exchange (RFC 4954), so that the
    // client's next command is not taken for another response.
    if (negotiating)
        forgetAuth();
    m_response.bindings().set(VAR_SMTP_ERROR, base::normalizeSpace(error));
    return reject(SMTP_MSG_SYNTAX_ERROR);
}

unsigned int SmtpProtocol::Implementation::dispatch()
{
    io::InputStream& in = *m_input;
    if (m_authState == AUTH_STATE_NEGOTIATE)
        return authNegotiate();
    if (peek(in, "QUIT"))
        return quit();
    if (m_tlsState == TLS_STATE_FAILED)
        return reject(SMTP_MSG_TLS_FAILED);
    if (peek(in, "HELO"))
        return helo(false);
    if (peek(in, "EHLO"))
        return helo(true);
    if (peek(in, "NOOP"))
        return noop();
    if (peek(in, "RSET"))
        return reset();
    if (esmtp() && extension(EXTENSION_STARTTLS) && m_tlsState == TLS_STATE_OFF && peek(in, "STARTTLS"))
        return starttls();
    const bool authOffered = extension(EXTENSION_AUTH) && m_authMode != AUTH_MODE_DISABLED;
    if (authOffered && esmtp() && (!m_config.auth.requireTls || m_tlsState == TLS_STATE_ACTIVE) &&
        peek(in, "AUTH"))
        return auth();
    if (extension(EXTENSION_AUTH) && m_authMode == AUTH_MODE_ENFORCED && m_authState != AUTH_STATE_DONE)
        return reject(SMTP_MSG_AUTH_REQUIRED);
    if (peek(in, "MAIL"))
        return mailfrom();
    if (peek(in, "RCPT"))
        return recipient();
    if (peek(in, "DATA"))
        return data();
    if (esmtp() && extension(EXTENSION_XCLIENT) && peek(in, "XCLIENT"))
        return xclient();
    if (esmtp() && extension(EXTENSION_XFORWARD) && peek(in, "XFORWARD"))
        return xforward();
    if (peek(in, "VRFY"))
        return verify();
    if (peek(in, "EXPN"))
        return expand();
    if (peek(in, "HELP"))
        return help();
    return reject(SMTP_MSG_INVALID_COMMAND);
}

// Simple commands

unsigned int SmtpProtocol::Implementation::helo(bool ehlo)
{
    std::string name;
    if (ehlo)
        *m_input >> smtp_ehlo(name);
    else
        *m_input >> smtp_helo(name);
    m_response.bindings().set(VAR_SMTP_HELO, name);
    if (ehlo)
        m_response.bindings().set(VAR_SMTP_EXTENSIONS,
                                  base::join(m_ehloKeywords.begin(), m_ehloKeywords.end(), "\r\n"));
    setResponse(ehlo ? SMTP_MSG_EHLO : SMTP_MSG_HELO);
    const unsigned int result = listenerVerdict(m_multiplexer.helo(m_response, name, ehlo));
    if (result == CONTINUE) {
        if (ehlo)
            m_envelope.protocol.set(VARIANT_ESMTP);
        else
            m_envelope.protocol.reset(VARIANT_ESMTP);
        m_envelope.helo = name;
        m_state = STATE_HELO;
        clearState();
    }
    return result;
}

unsigned int SmtpProtocol::Implementation::noop()
{
    std::string argument;
    *m_input >> smtp_noop(argument);
    return CONTINUE;
}

unsigned int SmtpProtocol::Implementation::reset()
{
    *m_input >> smtp_reset();
    setResponse(SMTP_MSG_RSET);
    const unsigned int result = listenerVerdict(m_multiplexer.reset(m_response));
    clearState();
    return result;
}

unsigned int SmtpProtocol::Implementation::quit()
{
    *m_input >> smtp_quit();
    setResponse(SMTP_MSG_QUIT);
    m_multiplexer.quit(m_response);
    return CLOSE;
}

unsigned int SmtpProtocol::Implementation::verify()
{
    std::string argument;
    *m_input >> smtp_verify(argument);
    setResponse(SMTP_MSG_VRFY);
    return CONTINUE;
}

unsigned int SmtpProtocol::Implementation::expand()
{
    std::string argument;
    *m_input >> smtp_expand(argument);
    return reject(SMTP_MSG_NOT_IMPLEMENTED);
}

unsigned int SmtpProtocol::Implementation::help()
{
    std::string argument;
    *m_input >> smtp_help(argument);
    m_response.bindings().set(VAR_SMTP_COMMANDS,
                              base::join(m_helpCommands.begin(), m_helpCommands.end(), "\r\n"));
    setResponse(SMTP_MSG_HELP);
    return CONTINUE;
}

// The transaction

unsigned int SmtpProtocol::Implementation::mailfrom()
{
    if (m_state < STATE_HELO)
        return reject(SMTP_MSG_HELO_FIRST);
    if (m_state > STATE_HELO)
        return reject(SMTP_MSG_MAILFROM_NESTED_MAIL);
    net::EmailAddress sender;
    SmtpParameters parameters;
    *m_input >> smtp_mailfrom(sender, parameters);
    Dsn dsn = m_envelope.dsn;
    if (esmtp()) {
        for (const SmtpParameters::value_type& parameter : parameters) {
            const std::string& key = parameter.first;
            const std::string& value = parameter.second;
            if (key == "SIZE" && extension(EXTENSION_SIZE)) {
                if (!fitsMailsize(value, m_config.maxMailsize))
                    return reject(SMTP_MSG_DATA_SIZE_EXCEEDED);
            } else if (key == "BODY" && extension(EXTENSION_8BITMIME)) {
                if (!base::equalNoCase(value, "8BITMIME") && !base::equalNoCase(value, "7BIT"))
                    throw io::ParseFailed("invalid BODY parameter", __FILE__, __LINE__);
            } else if (key == "RET" && extension(EXTENSION_DSN)) {
                dsn.mailfrom.ret = parseDsnReturn(value);
                dsn.mailfrom.given.set(DsnMailfrom::RET);
            } else if (key == "ENVID" && extension(EXTENSION_DSN)) {
                dsn.mailfrom.envid = parseDsnEnvelopeId(value);
                dsn.mailfrom.given.set(DsnMailfrom::ENVID);
            } else if (key == "AUTH" && extension(EXTENSION_AUTH) && m_authMode != AUTH_MODE_DISABLED) {
                // The submitter's identity (RFC 4954); this server does not
                // pass it on, and a client may send it whenever AUTH is
                // offered.
            } else {
                return reject(SMTP_MSG_PARAMETER_UNKNOWN);
            }
        }
    }
    m_response.bindings().set(VAR_SMTP_MAILFROM, sender.toString());
    setResponse(SMTP_MSG_MAILFROM);
    const unsigned int result = listenerVerdict(m_multiplexer.mailfrom(m_response, sender, parameters));
    if (result == CONTINUE) {
        m_envelope.mailfrom = sender;
        m_envelope.dsn = dsn;
        m_state = STATE_MAIL;
    }
    return result;
}

unsigned int SmtpProtocol::Implementation::recipient()
{
    if (m_state < STATE_MAIL)
        return reject(SMTP_MSG_RCPTTO_MAILFROM_NEEDED);
    // Clients are told to send the remaining recipients in a later
    // transaction (RFC 5321 4.5.3.1.10): not a protocol error, so a client
    // with a long list is not cut off before its DATA.
    if (m_envelope.recipients.size() >= m_config.maxRecipients)
        return reject(SMTP_MSG_RCPTTO_TOO_MANY, false);
    net::EmailAddress address;
    SmtpParameters parameters;
    *m_input >> smtp_recipient(address, parameters);
    Dsn dsn = m_envelope.dsn;
    DsnRcptto& entry = dsn.rcptto[address];
    if (esmtp()) {
        for (const SmtpParameters::value_type& parameter : parameters) {
            if (parameter.first == "NOTIFY" && extension(EXTENSION_DSN)) {
                entry.notify = parseDsnNotifications(parameter.second);
                entry.given.set(DsnRcptto::NOTIFY);
            } else if (parameter.first == "ORCPT" && extension(EXTENSION_DSN)) {
                entry.orcpt = parseDsnAddress(parameter.second);
                entry.given.set(DsnRcptto::ORCPT);
            } else {
                return reject(SMTP_MSG_PARAMETER_UNKNOWN);
            }
        }
    }
    m_response.bindings().set(VAR_SMTP_RCPTTO, address.toString());
    setResponse(SMTP_MSG_RCPTTO);
    const unsigned int result = listenerVerdict(m_multiplexer.recipient(m_response, address, parameters));
    if (result != CONTINUE) {
        if (m_response.type() == SmtpResponse::PermanentNegative)
            ++m_envelope.invalidRecipients;
        return result;
    }
    m_envelope.recipients.insert(address);
    m_envelope.dsn = dsn;
    m_state = STATE_RCPT;
    return result;
}

unsigned int SmtpProtocol::Implementation::data()
{
    if (m_state != STATE_RCPT)
        return reject(SMTP_MSG_DATA_RCPTTO_NEEDED);
    *m_input >> smtp_data();
    setResponse(SMTP_MSG_DATA);
    const unsigned int result = listenerVerdict(m_multiplexer.data(m_response));
    if (result == CONTINUE) {
        m_state = STATE_DATA;
        m_envelope.received = base::Timestamp::now();
    }
    return result;
}

unsigned int SmtpProtocol::Implementation::readData()
{
    m_envelope.messageSize = 0;
    SmtpDataReader reader(*m_input);
    unsigned int result = CONTINUE;
    bool timedOut = false;
    std::size_t lineLength = 0;
    for (;;) {
        if (reader.ended()) {
            result = listenerVerdict(m_multiplexer.endofdata(m_response));
            clearState();
            return result;
        }
        // One byte more than the limit allows tells an oversized message.
        const std::uint64_t room = m_config.maxMailsize - static_cast<std::uint64_t>(m_envelope.messageSize);
        const std::size_t capacity = static_cast<std::size_t>(std::min<std::uint64_t>(CHUNK_SIZE, room + 1));
        std::size_t count = 0;
        try {
            count = reader.read(m_chunk.data(), capacity);
        } catch (const net::OperationTimedOut&) {
            timedOut = true;
        }
        if (timedOut)
            break;
        m_envelope.messageSize += static_cast<std::int64_t>(count);
        if (static_cast<std::uint64_t>(m_envelope.messageSize) > m_config.maxMailsize) {
            timedOut = !discardData(reader);
            setResponse(SMTP_MSG_DATA_SIZE_EXCEEDED);
            result = REFUSED;
            break;
        }
        if (!linesWithinLimit(m_chunk.data(), count, lineLength)) {
            timedOut = !discardData(reader);
            setResponse(SMTP_MSG_DATA_LINE_TOO_LONG);
            result = REFUSED;
            break;
        }
        result = listenerVerdict(m_multiplexer.chunk(m_response, m_chunk.data(), count));
        renewDeadline();
        if (result != CONTINUE) {
            if (result != CLOSE)
                timedOut = !discardData(reader);
            break;
        }
    }
    if (timedOut)
        result = abort(SMTP_MSG_COMMAND_TIMEOUT);
    m_multiplexer.abortdata(m_response);
    clearState();
    return result;
}

bool SmtpProtocol::Implementation::discardData(SmtpDataReader& reader)
{
    for (;;) {
        bool timedOut = false;
        try {
            if (reader.skip(DISCARD_BLOCK) || reader.eof())
                return true;
        } catch (const net::OperationTimedOut&) {
            timedOut = true;
        }
        if (timedOut)
            return false;
        // A client that keeps sending is not cut off by the deadline of
        // the whole message: it is to get the refusal.
        renewDeadline();
    }
}

bool SmtpProtocol::Implementation::hasData()
{
    if (m_input->unread() > 0)
        return true;
    base::Timeout zero(0.0);
    bool ready = true;
    try {
        m_cancelableSocket->wait(net::IoFlags(net::IO_READ), &zero);
    } catch (const net::OperationTimedOut&) {
        ready = false;
    }
    return ready;
}

// AUTH

unsigned int SmtpProtocol::Implementation::auth()
{
    if (m_state < STATE_HELO)
        return reject(SMTP_MSG_HELO_FIRST);
    if (m_state > STATE_HELO)
        return reject(SMTP_MSG_AUTH_IN_PROGRESS);
    if (m_authState == AUTH_STATE_DONE)
        return reject(SMTP_MSG_AUTH_ALREADY);
    SaslMechanism mechanism = SASL_PLAIN;
    std::string initial;
    *m_input >> smtp_auth(mechanism, initial);
    if (mechanism != SASL_PLAIN && mechanism != SASL_LOGIN)
        return reject(SMTP_MSG_AUTH_UNSUPPORTED);
    m_envelope.auth = Auth();
    m_envelope.auth.mechanism = mechanism;
    m_authState = AUTH_STATE_NEGOTIATE;
    m_loginStep = 0;
    return authResponse(initial, true);
}

unsigned int SmtpProtocol::Implementation::authNegotiate()
{
    std::string text;
    bool cancelled = false;
    *m_input >> smtp_auth_response(text, cancelled);
    if (cancelled) {
        forgetAuth();
        return reject(SMTP_MSG_AUTH_CANCELLED);
    }
    return authResponse(text, false);
}

unsigned int SmtpProtocol::Implementation::authResponse(const std::string& text, bool initial)
{
    Auth& record = m_envelope.auth;
    if (record.mechanism == SASL_LOGIN) {
        switch (m_loginStep) {
        case 0:
            // The initial response that the AUTH extension allows for any
            // mechanism is the user name (smtplib sends it so); the
            // password follows on the next challenge.
            if (initial && !text.empty()) {
                record.authcid = text;
                m_loginStep = 2;
                m_response.setReply(SASL_CHALLENGE, PROMPT_AUTH_PASS);
                return CONTINUE;
            }
            m_loginStep = 1;
            m_response.setReply(SASL_CHALLENGE, PROMPT_AUTH_USER);
            return CONTINUE;
        case 1:
            record.authcid = text;
            m_loginStep = 2;
            m_response.setReply(SASL_CHALLENGE, PROMPT_AUTH_PASS);
            return CONTINUE;
        default:
            record.password = text;
            if (!hasValidIdentities(record))
                return authRefused(SMTP_MSG_AUTH_FAILED);
            return authVerdict();
        }
    }
    // PLAIN: an empty initial response asks for the credentials; an empty
    // response to that challenge is as malformed as any other.
    if (initial && text.empty()) {
        m_response.setReply(SASL_CHALLENGE, std::string());
        return CONTINUE;
    }
    const std::string::size_type first = text.find('\0');
    const std::string::size_type second =
        first == std::string::npos ? std::string::npos : text.find('\0', first + 1);
    if (second == std::string::npos)
        return authRefused(SMTP_MSG_AUTH_FAILED);
    record.authzid = text.substr(0, first);
    record.authcid = text.substr(first + 1, second - first - 1);
    record.password = text.substr(second + 1);
    if (record.authcid.empty() || record.password.empty() || !hasValidIdentities(record))
        return authRefused(SMTP_MSG_AUTH_FAILED);
    return authVerdict();
}

// Malformed credentials: a protocol error, not a failed attempt.
unsigned int SmtpProtocol::Implementation::authRefused(const SmtpMessageName& entry)
{
    forgetAuth();
    return reject(entry);
}

unsigned int SmtpProtocol::Implementation::authVerdict()
{
    const unsigned int result = m_multiplexer.auth(m_response, m_envelope.auth);
    if (result == CONTINUE) {
        m_envelope.protocol.set(VARIANT_AUTH);
        m_authState = AUTH_STATE_DONE;
        m_response.bindings().set(VAR_SMTP_AUTHCID, m_envelope.auth.authcid);
        setResponse(SMTP_MSG_AUTH);
        return CONTINUE;
    }
    forgetAuth();
    // A refusal never goes out as the positive reply that stood before the
    // event (or a challenge): a listener that set no refusal of its own
    // gets the catalogue's.
    if (m_response.type() != SmtpResponse::TransientNegative &&
        m_response.type() != SmtpResponse::PermanentNegative)
        setResponse(SMTP_MSG_AUTH_FAILED);
    ++m_authFailures;
    if (m_authFailures >= m_config.auth.maxFailures)
        return CLOSE;
    return result;
}

void SmtpProtocol::Implementation::forgetAuth()
{
    m_authState = AUTH_STATE_OFF;
    m_loginStep = 0;
    m_envelope.auth = Auth();
    m_envelope.protocol.reset(VARIANT_AUTH);
}

// STARTTLS, XCLIENT, XFORWARD

unsigned int SmtpProtocol::Implementation::starttls()
{
    if (m_state < STATE_HELO)
        return reject(SMTP_MSG_HELO_FIRST);
    *m_input >> smtp_starttls();
    setResponse(SMTP_MSG_STARTTLS);
    const unsigned int result = listenerVerdict(m_multiplexer.starttls(m_response));
    if (result != CONTINUE)
        return result;
    clearState();
    m_state = STATE_INITIAL;
    m_tlsState = TLS_STATE_PENDING;
    // Nothing learnt before the handshake is kept (RFC 3207 4.2).
    forgetAuth();
    m_envelope.xclient.clear();
    m_envelope.protocol.reset(VARIANT_ESMTP);
    return CONTINUE;
}

void SmtpProtocol::Implementation::tlsUpgrade()
{
    base::SharedPtr<ssl::SecureSocket> secure;
    base::UniquePtr<ssl::TlsError> failure;
    if (m_secureSocketManager.empty()) {
        failure = base::UniquePtr<ssl::TlsError>(new ssl::TlsError("no TLS support", __FILE__, __LINE__));
    } else {
        // The handshake waits through the cancelable socket, so a shutdown
        // ends it too.
        const base::Timeout timeout(m_config.commandTimeout > 0.0 ? m_config.commandTimeout
                                                                  : SmtpProtocolConfig::DEFAULT_COMMAND_TIMEOUT);
        base::SharedPtr<net::Socket> transport = m_cancelableSocket;
        try {
            secure = m_secureSocketManager->open(transport, timeout, timeout);
        } catch (const ssl::TlsError& e) {
            failure = base::UniquePtr<ssl::TlsError>(new ssl::TlsError(e));
        }
    }
    if (!failure.empty()) {
        m_tlsState = TLS_STATE_FAILED;
        m_multiplexer.tlsUpgradeFailed(*failure);
        return;
    }
    setSocket(secure);
    m_envelope.protocol.set(VARIANT_TLS);
    m_tlsState = TLS_STATE_ACTIVE;
    m_multiplexer.tlsUpgraded(secure->peerCertificateChain(), secure->cipher());
    m_ehloKeywords.erase(std::remove(m_ehloKeywords.begin(), m_ehloKeywords.end(), "STARTTLS"),
                         m_ehloKeywords.end());
    if (extension(EXTENSION_AUTH) && m_authMode != AUTH_MODE_DISABLED && m_config.auth.requireTls) {
        m_ehloKeywords.push_back("AUTH PLAIN");
        m_helpCommands.push_back("AUTH");
    }
    renewDeadline();
}

unsigned int SmtpProtocol::Implementation::xclient()
{
    if (m_state < STATE_HELO)
        return reject(SMTP_MSG_HELO_FIRST);
    if (m_state > STATE_HELO)
        return reject(SMTP_MSG_XCLIENT_IN_PROGRESS);
    Xclient attributes = m_envelope.xclient;
    *m_input >> smtp_xclient(attributes);
    setResponse(SMTP_MSG_XCLIENT);
    const unsigned int result = listenerVerdict(m_multiplexer.xclient(m_response, attributes));
    if (result == CONTINUE) {
        clearState();
        m_envelope.xclient.swap(attributes);
        m_state = STATE_INITIAL;
        // The client the upstream speaks for has not authenticated.
        forgetAuth();
    }
    return result;
}

unsigned int SmtpProtocol::Implementation::xforward()
{
    if (m_state < STATE_HELO)
        return reject(SMTP_MSG_HELO_FIRST);
    if (m_state > STATE_HELO)
        return reject(SMTP_MSG_XCLIENT_IN_PROGRESS);
    Xforward attributes = m_envelope.xforward;
    *m_input >> smtp_xforward(attributes);
    setResponse(SMTP_MSG_XFORWARD);
    const unsigned int result = listenerVerdict(m_multiplexer.xforward(m_response, attributes));
    if (result == CONTINUE)
        m_envelope.xforward.swap(attributes);
    return result;
}

// Transport

void SmtpProtocol::Implementation::setSocket(const base::SharedPtr<net::Socket>& socket)
{
    // Whatever the old input stream had buffered is dropped with it.
    m_output = base::UniquePtr<io::OutputStream>();
    m_input = base::UniquePtr<io::InputStream>();
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        m_cancelableSocket = base::SharedPtr<net::CancelableSocket>();
    }
    base::SharedPtr<net::CancelableSocket> cancelable =
        base::make_shared<net::CancelableSocket>(socket, base::Timeout(CANCEL_SLICE));
    {
        std::lock_guard<thread::Mutex> guard(m_mutex);
        m_cancelableSocket = cancelable;
        if (m_shutdown)
            m_cancelableSocket->cancel(net::IoFlags(net::IO_READ));
    }
    base::SharedPtr<io::Device> device = cancelable;
    m_input = base::UniquePtr<io::InputStream>(new io::InputStream(device, INPUT_BUFFER_SIZE, INPUT_REWIND_LIMIT));
    m_output = base::UniquePtr<io::OutputStream>(new io::OutputStream(device));
}

void SmtpProtocol::Implementation::renewDeadline()
{
    m_cancelableSocket->setConnectionTimeout(base::Timeout(m_config.commandTimeout));
}

// Replies

void SmtpProtocol::Implementation::setResponse(const SmtpMessageName& entry)
{
    m_replyName = &entry;
    m_response.setReply(entry.info.code, m_config.messages.get(entry));
}

unsigned int SmtpProtocol::Implementation::reject(const SmtpMessageName& entry, bool counted)
{
    setResponse(entry);
    if (counted && ++m_errors > m_config.maxInvalidCommands)
        return CLOSE;
    const std::string request = lastRequest();
    m_multiplexer.reject(request, entry, m_response.message());
    return REFUSED;
}

unsigned int SmtpProtocol::Implementation::abort(const SmtpMessageName& entry)
{
    setResponse(entry);
    m_response.bindings().set(VAR_SMTP_DOMAIN, m_config.domain);
    m_multiplexer.abort(m_response.message());
    return CLOSE;
}

// A listener that refuses without a reply of its own must not leave the
// positive reply that stood before the event: the client would take a
// refused sender, recipient or message for an accepted one. A listener
// that closes keeps its reply: it may have accepted and still end the
// session.
unsigned int SmtpProtocol::Implementation::listenerVerdict(unsigned int result)
{
    if (result == CONTINUE || result == CLOSE)
        return result;
    const SmtpResponse::Type type = m_response.type();
    if (type != SmtpResponse::TransientNegative && type != SmtpResponse::PermanentNegative)
        setResponse(SMTP_MSG_LOCAL_ERROR);
    return result;
}

void SmtpProtocol::Implementation::flushResponse()
{
    base::Bindings& bindings = m_response.bindings();
    bindings.set(VAR_SMTP_DOMAIN, m_config.domain);
    bindings.set(VAR_SMTP_PRODUCT_NAME, m_config.productName);
    bindings.set(VAR_SMTP_VERSION, m_config.version);
    bindings.set(VAR_SMTP_PEER, m_envelope.peer.toString());
    bindings.set(VAR_SMTP_PEER_IP, m_envelope.peer.ip().toString());
    bindings.set(VAR_SMTP_PEER_PORT, static_cast<unsigned int>(m_envelope.peer.port()));
    renewDeadline();
    *m_output << m_response;
    ++m_replies;
    m_response.clear();
    setResponse(SMTP_MSG_OK);
}

std::string SmtpProtocol::Implementation::lastRequest()
{
    if (m_replies == 0)
        return "<connect>";
    io::InputStream& in = *m_input;
    const std::int64_t stood = in.tell();
    bool rewound = true;
    try {
        in.rewind(m_requestStart);
    } catch (const io::RewindFailed&) {
        rewound = false;
    }
    bool eof = false;
    std::string text;
    if (rewound) {
        try {
            in >> skipline(&text);
        } catch (const io::ParseFailed&) {
            eof = true;
        }
        // The failed step may have read past the line's end: go on from
        // where it stood.
        while (!eof && in.tell() < stood)
            in.get();
    } else {
        text = "<unknown>";
        // The line is too long to read again. Unless the step stopped right
        // after its line end, the rest of it is consumed here, so that it is
        // never taken for the next command.
        bool lineEnded = false;
        try {
            in.rewind(stood - 1);
            lineEnded = in.get() == '\n';
        } catch (const io::RewindFailed&) {
        }
        if (!lineEnded) {
            try {
                in >> skipline();
            } catch (const io::ParseFailed&) {
                eof = true;
            }
        }
    }
    if (eof)
        throw io::IoException("Premature EOF", __FILE__, __LINE__);
    if (m_saslLine)
        return HIDDEN_CREDENTIALS;
    return withoutCredentials(text);
}

void SmtpProtocol::Implementation::clearState()
{
    m_envelope.reset();
    if (m_state > STATE_HELO)
        m_state = STATE_HELO;
}

// SmtpProtocol

SmtpProtocol::SmtpProtocol(base::SharedPtr<net::Socket> socket, const SmtpProtocolConfig& config)
    : server::Protocol(socket), m_impl(new Implementation(socket, config))
{
}

SmtpProtocol::~SmtpProtocol() = default;

void SmtpProtocol::add(base::SharedPtr<ssl::SecureSocketManager> manager)
{
    m_impl->add(manager);
}

void SmtpProtocol::enregister(base::SharedPtr<SmtpEventListener> listener)
{
    m_impl->enregister(listener);
}

void SmtpProtocol::enregister(SmtpEventListener& listener)
{
    m_impl->enregister(base::fake_shared(listener));
}

const std::vector<base::SharedPtr<SmtpEventListener>>& SmtpProtocol::listeners() const
{
    return m_impl->listeners();
}

const std::string& SmtpProtocol::connectionId() const
{
    return m_impl->connectionId();
}

void SmtpProtocol::run()
{
    m_impl->run();
}

void SmtpProtocol::shutdown()
{
    m_impl->shutdown();
}

} // namespace smtp
} // namespace tamrix
