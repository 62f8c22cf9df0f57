// Refuses recipients whose local part routes through another domain, which
// a downstream server might otherwise relay: user%host.example,
// host.example!user, or a quoted "user@host.example". A route counts when
// the domain has two or more labels; a single word or a part that is no
// domain name is no route, so malformed local parts never fail the check.
// A refusal is 550 "Relaying denied", counted under the relay reason.
#pragma once

#include "smtpin/EventListener.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace smtpin {

class RelayAddressCheck : public EventListener {
public:
    RelayAddressCheck();
    ~RelayAddressCheck() override;

    // Whether the local part carries a route through a qualified domain.
    static bool hasRoute(const std::string& localpart);

    // smtp::SmtpEventListener
    using smtp::SmtpEventListener::recipient;
    unsigned int recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                           const Parameters& parameters) override;
};

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
