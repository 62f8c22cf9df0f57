// What one SMTP connection keeps of its admission session between two
// requests. SessionTicket holds the SMTP facts (client, the current
// transaction's sender and recipients, the count of answered requests, the
// load given at connect); GuardlineSessionTicket adds what the guardline
// service knows (the server's session id, 0 for none, the server holding
// the session, the session time-out and the time the session was opened).
// Plain copyable values owned by the caller; everything is 0 or empty
// after construction. Nothing fails.
#pragma once

#include "libbase/Timeout.h"
#include "libbase/Timestamp.h"
#include "libnet/EmailAddress.h"
#include "libnet/SocketAddress.h"

#include <cstdint>
#include <set>

namespace tamrix {
namespace guardline {

class SessionTicket {
public:
    SessionTicket();
    SessionTicket(const SessionTicket&) = default;
    SessionTicket& operator=(const SessionTicket&) = default;
    virtual ~SessionTicket();

    // The SMTP client.
    net::SocketAddress client;
    // Empty when there is no transaction or for the null sender.
    net::EmailAddress sender;
    // Every recipient asked about in the current transaction.
    std::set<net::EmailAddress> recipients;
    // Requests of the session a server has answered.
    std::uint32_t sequence;
    // Percent, as given at connect.
    std::uint32_t load;
};

class GuardlineSessionTicket : public SessionTicket {
public:
    GuardlineSessionTicket();
    GuardlineSessionTicket(const GuardlineSessionTicket&) = default;
    GuardlineSessionTicket& operator=(const GuardlineSessionTicket&) = default;
    ~GuardlineSessionTicket() override;

    // A session is held exactly when its id is not 0.
    bool valid() const { return sessionId != 0; }

    std::uint64_t sessionId;
    // The guardline server that holds the session.
    net::SocketAddress server;
    // The SMTP session time-out given at connect.
    base::Timeout sessionTimeout;
    // When the connect request was answered.
    base::Timestamp opened;
};

} // namespace guardline
} // namespace tamrix
