/*
 * Writes the SMTP log line for each listener event and returns 0 from every answering event, so it
 * never refuses. Values that last for the connection are set on its own log's bindings, so later
 * lines carry them; values that belong to one event go in a temporary binding set passed with a
 * single write. m_state goes from new to connected on connect(), and to transaction on the first
 * clear(), which helo(), starttls(), reset(), endofdata() and abortdata() call. reject() and
 * disconnect() read the state to choose or skip a line. clear() and bindConnectionId() read
 * envelope(), so the envelope must be bound before those events.
 */
#include "libsmtp/SmtpEventLog.h"

#include "libdebug/Assert.h"
#include "libnet/SocketAddress.h"
#include "libsmtp/SmtpEnvelope.h"
#include "libsmtp/SmtpLogging.h"
#include "libsmtp/SmtpMessages.h"
#include "libsmtp/SmtpVariables.h"
#include "libssl/Certificate.h"

#include <string>

namespace tamrix {
namespace smtp {

using namespace variables;
using namespace logging;

namespace {

// Written as both the certificate subject and the issuer when the peer sent no chain.
const char* const NO_CERTIFICATE = "<none>";

// The log text of an attribute: empty when not given, "[UNAVAILABLE]", or
// the value's text.
template <class T, class Text>
std::string attribute(const Xparameter<T>& parameter, Text text)
{
    // Each listed state returns; the failure below is reached only by a value outside the enum.
    switch (parameter.state()) {
    case XPARAMETER_NONE:
        return std::string();
    case XPARAMETER_UNAVAILABLE:
        return "[UNAVAILABLE]";
    case XPARAMETER_AVAILABLE:
        return text(parameter.value());
    }
    TAMRIX_FAIL("unknown Xparameter state");
}

std::string same(const std::string& text)
{
    return text;
}

std::string decimal(const unsigned short& port)
{
    return std::to_string(port);
}

// The text after the last colon of the error.
std::string shortError(const std::string& text)
{
    // E.g. "ssl: handshake: bad certificate" gives " bad certificate", keeping the leading space;
    // text without a colon is returned whole.
    const std::string::size_type colon = text.rfind(':');
    return colon == std::string::npos ? text : text.substr(colon + 1);
}

} // namespace

SmtpEventLog::SmtpEventLog(const log::Log& log) : m_state(STATE_NEW), m_log(log)
{
}

SmtpEventLog::~SmtpEventLog() = default;

void SmtpEventLog::write(const log::MessageName& message, const base::Bindings& bindings)
{
    m_log.log(message, bindings);
}

void SmtpEventLog::bindConnectionId()
{
    m_log.bindings().set(VAR_SMTP_CONNECTION_ID, envelope()->connectionId);
}

void SmtpEventLog::clear()
{
    // The bound number is the envelope's current number plus one: at message 2 of connection "abc"
    // it binds 3 and the id "abc-3".
    const std::string number = std::to_string(static_cast<unsigned long>(envelope()->messageNumber) + 1);
    // Only sender and recipient are dropped; the HELO name, authcid and peer stay bound for later
    // lines.
    m_log.bindings().unset(VAR_SMTP_MAILFROM);
    m_log.bindings().unset(VAR_SMTP_RCPTTO);
    m_log.bindings().set(VAR_SMTP_MESSAGE_NUMBER, number);
    m_log.bindings().set(VAR_SMTP_MESSAGE_ID, envelope()->connectionId + "-" + number);
    m_state = STATE_TRANSACTION;
}

unsigned int SmtpEventLog::connect(SmtpResponse&, const net::SocketAddress& peer)
{
    // The state is set first, so a later disconnect() writes its line.
    m_state = STATE_CONNECTED;
    bindConnectionId();
    m_log.bindings().set(VAR_SMTP_PEER, peer.toString());
    m_log.bindings().set(VAR_SMTP_PEER_IP, peer.ip().toString());
    m_log.bindings().set(VAR_SMTP_PEER_PORT, static_cast<unsigned int>(peer.port()));
    write(NOTICE_SMTP_CONNECT);
    return 0;
}

void SmtpEventLog::disconnect()
{
    // No disconnect line for a session whose connect event never reached this listener.
    if (m_state > STATE_NEW)
        write(NOTICE_SMTP_DISCONNECT);
}

unsigned int SmtpEventLog::helo(SmtpResponse&, const std::string& name, bool)
{
    // A new HELO starts a fresh message number and drops any sender bound before it.
    clear();
    m_log.bindings().set(VAR_SMTP_HELO, name);
    write(NOTICE_SMTP_HELO);
    return 0;
}

unsigned int SmtpEventLog::mailfrom(SmtpResponse&, const net::EmailAddress& sender, const Parameters&)
{
    m_log.bindings().set(VAR_SMTP_MAILFROM, sender.toString());
    write(NOTICE_SMTP_MAILFROM);
    return 0;
}

unsigned int SmtpEventLog::recipient(SmtpResponse&, const net::EmailAddress& recipient, const Parameters&)
{
    // The recipient goes only with this line, so the next RCPT line does not inherit it.
    base::Bindings bindings;
    bindings.set(VAR_SMTP_RCPTTO, recipient.toString());
    write(NOTICE_SMTP_RCPTTO, bindings);
    return 0;
}

unsigned int SmtpEventLog::data(SmtpResponse&)
{
    write(NOTICE_SMTP_DATA);
    return 0;
}

unsigned int SmtpEventLog::endofdata(SmtpResponse&)
{
    // The end line is written before clear(), so it still carries this message's id and sender.
    write(NOTICE_SMTP_ENDOFDATA);
    clear();
    return 0;
}

unsigned int SmtpEventLog::abortdata(SmtpResponse&)
{
    // No line of its own; only the transaction bindings move on.
    clear();
    return 0;
}

unsigned int SmtpEventLog::reset(SmtpResponse&)
{
    // clear() runs first, so the RSET line already shows the next message id and no sender.
    clear();
    write(NOTICE_SMTP_RESET);
    return 0;
}

unsigned int SmtpEventLog::quit(SmtpResponse&)
{
    write(NOTICE_SMTP_QUIT);
    return 0;
}

unsigned int SmtpEventLog::starttls(SmtpResponse&)
{
    // clear() comes first, so the STARTTLS line carries the next message id and no sender.
    clear();
    write(NOTICE_SMTP_STARTTLS);
    return 0;
}

unsigned int SmtpEventLog::auth(SmtpResponse&, const Auth& auth)
{
    // The authcid stays bound on every later line of the connection.
    m_log.bindings().set(VAR_SMTP_AUTHCID, auth.authcid);
    write(NOTICE_SMTP_AUTH);
    return 0;
}

unsigned int SmtpEventLog::xclient(SmtpResponse&, const Xclient& xclient)
{
    base::Bindings bindings;
    bindings.set(VAR_SMTP_XCLIENT_NAME,
                 attribute(xclient.name, [](const XclientHostName& name) { return toString(name); }));
    // ADDR uses the parameter's own text rather than attribute(), so its absent and unavailable
    // forms come from that text, not from the empty string or "[UNAVAILABLE]".
    bindings.set(VAR_SMTP_XCLIENT_ADDR, xclient.addr.toString());
    bindings.set(VAR_SMTP_XCLIENT_PORT, attribute(xclient.port, decimal));
    bindings.set(VAR_SMTP_XCLIENT_PROTO,
                 attribute(xclient.proto, [](const XclientProtocol& proto) { return toString(proto); }));
    bindings.set(VAR_SMTP_XCLIENT_HELO, attribute(xclient.helo, same));
    write(NOTICE_SMTP_XCLIENT, bindings);
    return 0;
}

unsigned int SmtpEventLog::xforward(SmtpResponse&, const Xforward& xforward)
{
    base::Bindings bindings;
    bindings.set(VAR_SMTP_XFORWARD_NAME, attribute(xforward.name, same));
    bindings.set(VAR_SMTP_XFORWARD_ADDR, xforward.addr.toString());
    bindings.set(VAR_SMTP_XFORWARD_PORT, attribute(xforward.port, decimal));
    bindings.set(VAR_SMTP_XFORWARD_PROTO, attribute(xforward.proto, same));
    bindings.set(VAR_SMTP_XFORWARD_HELO, attribute(xforward.helo, same));
    bindings.set(VAR_SMTP_XFORWARD_SOURCE,
                 attribute(xforward.source, [](const XforwardSource& source) { return toString(source); }));
    write(NOTICE_SMTP_XFORWARD, bindings);
    return 0;
}

void SmtpEventLog::tlsUpgraded(const std::list<ssl::Certificate>& peerCertificateChain, const ssl::Cipher& cipher)
{
    base::Bindings bindings;
    bindings.set(VAR_SMTP_TLS_VERSION, cipher.version);
    bindings.set(VAR_SMTP_TLS_CIPHER, cipher.name);
    bindings.set(VAR_SMTP_TLS_CIPHER_BITS, std::to_string(cipher.bits));
    // Only the front certificate of the chain is logged, and only the common names of its subject
    // and issuer.
    if (peerCertificateChain.empty()) {
        bindings.set(VAR_SMTP_TLS_CERT_SUBJECT, NO_CERTIFICATE);
        bindings.set(VAR_SMTP_TLS_CERT_ISSUER, NO_CERTIFICATE);
    } else {
        const ssl::Certificate& peer = peerCertificateChain.front();
        bindings.set(VAR_SMTP_TLS_CERT_SUBJECT, peer.subject().commonName);
        bindings.set(VAR_SMTP_TLS_CERT_ISSUER, peer.issuer().commonName);
    }
    write(NOTICE_SMTP_TLSUPGRADED, bindings);
}

void SmtpEventLog::tlsUpgradeFailed(const ssl::TlsError& error)
{
    base::Bindings bindings;
    bindings.set(VAR_SMTP_ERROR, shortError(error.what()));
    write(NOTICE_SMTP_TLSUPGRADEFAILED, bindings);
}

void SmtpEventLog::reject(const std::string& request, const SmtpMessageName& entry, const std::string& message)
{
    // A refusal can come before connect(); binding the connection id here still ties the line to
    // its connection, while the state stays new.
    if (m_state == STATE_NEW)
        bindConnectionId();
    // Both new and connected count as connection level, so a refusal before the first HELO uses
    // the connection variant of the line.
    const bool connection = m_state < STATE_TRANSACTION;
    const log::MessageName* line = nullptr;
    // Matched by object address, so only the catalogue's own syntax-error entry selects the syntax
    // lines; any other entry, even one with equal contents, gets the generic reject line.
    if (&entry == &SMTP_MSG_SYNTAX_ERROR)
        line = connection ? &NOTICE_SMTP_SYNTAX_ERROR_CONNECTION : &NOTICE_SMTP_SYNTAX_ERROR;
    else
        line = connection ? &NOTICE_SMTP_REJECT_CONNECTION : &NOTICE_SMTP_REJECT;
    base::Bindings bindings;
    bindings.set(VAR_SMTP_MESSAGE, request);
    bindings.set(VAR_SMTP_ERROR, message);
    write(*line, bindings);
}

void SmtpEventLog::abort(const std::string& message)
{
    // As in reject(), an abort before connect() still binds the connection id.
    if (m_state == STATE_NEW)
        bindConnectionId();
    base::Bindings bindings;
    bindings.set(VAR_SMTP_MESSAGE, message);
    write(NOTICE_SMTP_ABORT_CONNECTION, bindings);
}

void SmtpEventLog::exception(const std::string& text)
{
    base::Bindings bindings;
    bindings.set(VAR_SMTP_ERROR, text);
    write(WARNING_SMTP_EXCEPTION, bindings);
}

} // namespace smtp
} // namespace tamrix
