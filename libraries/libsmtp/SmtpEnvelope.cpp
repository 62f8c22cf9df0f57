/*
 * Implements the envelope's transaction reset, member-wise swap and equality, and turns its fields
 * into template bindings. bindings() and the two peer accessors each pick the client address from
 * XFORWARD, XCLIENT or the socket peer, but in different ways. bindings() replaces the whole
 * address with the first available announced one. peerForChecks() and peerForLogging() each lay
 * one attribute set over the socket peer. reset() keeps the connection members, so bindings()
 * called after it shows the next message number with no sender or recipients.
 */
#include "libsmtp/SmtpEnvelope.h"

#include "libsmtp/SmtpVariables.h"

#include <utility>

namespace tamrix {
namespace smtp {

using namespace variables;

namespace {

const char* const RECEIVED_FORMAT = "%Y-%m-%d %H:%M:%S";
// Shown as the rcptto value whenever the recipient count is not exactly one, including when there
// are none.
const char* const MULTIPLE_RECIPIENTS = "multiple-recipients";

// The peer with the address and port of the attributes put in where given.
net::SocketAddress override(const net::SocketAddress& peer, const Xparameter<net::IpAddress>& addr,
                            const Xparameter<unsigned short>& port)
{
    net::SocketAddress result = peer;
    if (addr.state() == XPARAMETER_AVAILABLE)
        result = net::SocketAddress(addr.value(), 0);
    if (port.state() == XPARAMETER_AVAILABLE)
        result.setPort(port.value());
    return result;
}

// An available address with its port when given, else port 0.
net::SocketAddress announced(const Xparameter<net::IpAddress>& addr,
                             const Xparameter<unsigned short>& port)
{
    // Callers check that addr is available before calling.
    return net::SocketAddress(addr.value(),
                              port.state() == XPARAMETER_AVAILABLE ? port.value() : 0);
}

} // namespace

SmtpEnvelope::SmtpEnvelope()
    : messageNumber(0), commands(0), invalidRecipients(0), received(0.0), messageSize(0)
{
}

void SmtpEnvelope::swap(SmtpEnvelope& other)
{
    using std::swap;
    // Exchanges members in declaration order; a member added to the class belongs here, in
    // operator==, and in reset() if it is per transaction.
    connectionId.swap(other.connectionId);
    swap(messageNumber, other.messageNumber);
    swap(commands, other.commands);
    peer.swap(other.peer);
    local.swap(other.local);
    swap(protocol, other.protocol);
    helo.swap(other.helo);
    mailfrom.swap(other.mailfrom);
    recipients.swap(other.recipients);
    swap(invalidRecipients, other.invalidRecipients);
    xclient.swap(other.xclient);
    xforward.swap(other.xforward);
    swap(auth, other.auth);
    swap(dsn, other.dsn);
    swap(received, other.received);
    swap(messageSize, other.messageSize);
}

void SmtpEnvelope::reset()
{
    // The counter advances before clearing, so the next transaction gets a new number;
    // connectionId, commands, peer, local, protocol, helo, xclient and auth are kept.
    ++messageNumber;
    mailfrom.clear();
    recipients.clear();
    invalidRecipients = 0;
    xforward.clear();
    smtp::clear(dsn);
    received = base::Timestamp(0.0);
    messageSize = 0;
}

base::Bindings SmtpEnvelope::bindings() const
{
    net::SocketAddress reported = peer;
    if (xforward.addr.state() == XPARAMETER_AVAILABLE)
        reported = announced(xforward.addr, xforward.port);
    else if (xclient.addr.state() == XPARAMETER_AVAILABLE)
        reported = announced(xclient.addr, xclient.port);

    base::Bindings result;
    result.set(VAR_SMTP_CONNECTION_ID, connectionId);
    result.set(VAR_SMTP_MESSAGE_NUMBER, messageNumber);
    // The id is the connection id, a dash and the number, e.g. "abc-3" for connection "abc" at
    // message 3.
    result.set(VAR_SMTP_MESSAGE_ID, connectionId + "-" + std::to_string(messageNumber));
    result.set(VAR_SMTP_PEER, reported.toString());
    result.set(VAR_SMTP_PEER_IP, reported.ip().toString());
    result.set(VAR_SMTP_PEER_PORT, reported.port());
    result.set(VAR_SMTP_PROTOCOL, toString(protocol));
    result.set(VAR_SMTP_RECEIVED, received.format(RECEIVED_FORMAT));
    result.set(VAR_SMTP_AUTHCID, auth.authcid);
    // An available XCLIENT HELO replaces the name the client itself sent.
    result.set(VAR_SMTP_HELO,
               xclient.helo.state() == XPARAMETER_AVAILABLE ? xclient.helo.value() : helo);
    result.set(VAR_SMTP_MAILFROM, mailfrom.toString());
    result.set(VAR_SMTP_RCPTTO,
               recipients.size() == 1 ? recipients.begin()->toString() : MULTIPLE_RECIPIENTS);
    // All recipients joined by ';' in set order, with no trailing separator; empty when there are
    // none.
    std::string all;
    for (const net::EmailAddress& recipient : recipients) {
        if (!all.empty())
            all += ';';
        all += recipient.toString();
    }
    result.set(VAR_SMTP_ALL_RCPTTOS, all);
    return result;
}

net::SocketAddress SmtpEnvelope::peerForChecks() const
{
    // Only XCLIENT is applied, so XFORWARD values never reach checks.
    return override(peer, xclient.addr, xclient.port);
}

net::SocketAddress SmtpEnvelope::peerForLogging() const
{
    return override(peer, xforward.addr, xforward.port);
}

bool operator==(const SmtpEnvelope& a, const SmtpEnvelope& b)
{
    // Must list the same members that swap() exchanges.
    return a.connectionId == b.connectionId && a.messageNumber == b.messageNumber &&
           a.commands == b.commands && a.peer == b.peer && a.local == b.local &&
           a.protocol == b.protocol && a.helo == b.helo && a.mailfrom == b.mailfrom &&
           a.recipients == b.recipients && a.invalidRecipients == b.invalidRecipients &&
           a.xclient == b.xclient && a.xforward == b.xforward && a.auth == b.auth &&
           a.dsn == b.dsn && a.received == b.received && a.messageSize == b.messageSize;
}

bool operator!=(const SmtpEnvelope& a, const SmtpEnvelope& b)
{
    return !(a == b);
}

} // namespace smtp
} // namespace tamrix
