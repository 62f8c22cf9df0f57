// Everything known about one SMTP connection and its current transaction:
// ids, addresses, protocol variant, HELO name, sender and recipients,
// XCLIENT and XFORWARD attributes, AUTH credentials, DSN parameters, the
// time and size of the message. A plain value filled by the server engine
// or the client; produces the template variables of the connection and the
// client address that checks and logs are to use. Nothing fails.
#pragma once

#include "libbase/Bindings.h"
#include "libbase/Timestamp.h"
#include "libnet/EmailAddress.h"
#include "libnet/SocketAddress.h"
#include "libsmtp/Auth.h"
#include "libsmtp/Dsn.h"
#include "libsmtp/ProtocolVariant.h"
#include "libsmtp/Xclient.h"
#include "libsmtp/Xforward.h"

#include <cstdint>
#include <set>
#include <string>

namespace tamrix {
namespace smtp {

class SmtpEnvelope {
public:
    SmtpEnvelope();

    void swap(SmtpEnvelope& other);

    // Ends the transaction: the message number advances and the transaction
    // members (sender, recipients, refused count, XFORWARD, DSN, time, size)
    // are cleared; the connection members stay.
    void reset();

    // connection-id, message-number, message-id, peer, peer-ip, peer-port,
    // protocol, received, authcid, helo, mailfrom, rcptto, all-rcpttos. The
    // peer shown is the XFORWARD address, else the XCLIENT address (each
    // with its port when given, else port 0), else the socket's peer.
    base::Bindings bindings() const;

    // The socket's peer with the XCLIENT ADDR (port 0) and then the XCLIENT
    // PORT put in where given; XFORWARD plays no part.
    net::SocketAddress peerForChecks() const;
    // The same with the XFORWARD attributes; XCLIENT plays no part.
    net::SocketAddress peerForLogging() const;

    // Connection members.
    std::string connectionId;
    std::uint32_t messageNumber;
    std::uint32_t commands;
    net::SocketAddress peer;
    net::SocketAddress local;
    base::BitFlags<ProtocolVariantFlags, 32> protocol;
    std::string helo;
    // Transaction member.
    net::EmailAddress mailfrom;
    std::set<net::EmailAddress> recipients;
    std::uint32_t invalidRecipients;
    // Connection member.
    Xclient xclient;
    // Transaction member.
    Xforward xforward;
    // Connection member.
    Auth auth;
    // Transaction members.
    Dsn dsn;
    base::Timestamp received;
    std::int64_t messageSize;
};

// Every member, in order; a NaN time is never equal.
bool operator==(const SmtpEnvelope& a, const SmtpEnvelope& b);
bool operator!=(const SmtpEnvelope& a, const SmtpEnvelope& b);

inline void swap(SmtpEnvelope& a, SmtpEnvelope& b)
{
    a.swap(b);
}

} // namespace smtp
} // namespace tamrix
