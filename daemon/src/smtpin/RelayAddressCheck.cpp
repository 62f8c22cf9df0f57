/*
 * Refuses routed recipients through hasRoute, which tries three route forms in turn: a quoted '@',
 * a '%' and '!' hops. Each form yields a candidate domain that must parse as a domain name of two
 * or more labels. Any parse failure reads as no route, never as an error. On a route, recipient()
 * records a relay error for RCPT, logs a notice with the address and sets the relay-denied reply.
 */
#include "smtpin/RelayAddressCheck.h"

#include "common/Logging.h"
#include "libnet/DomainName.h"
#include "libnet/EmailAddress.h"
#include "libsmtp/SmtpVariables.h"
#include "smtpin/SmtpMessages.h"

#include <cstddef>

namespace tamrix {
namespace sorvane {
namespace smtpin {

namespace {

// Whether the text is a domain name of two or more labels; anything that is
// no domain name counts as none.
bool isQualifiedRoute(const std::string& text)
{
    try {
        // The size counts labels: "host.example" has two and is a route, "localhost" has one and
        // is not.
        return net::DomainName(text).size() >= 2;
    } catch (...) {
        return false;
    }
}

bool routesByAt(const std::string& localpart)
{
    // A cheap test that spares the parse for the common local part without '@'.
    if (localpart.find('@') == std::string::npos)
        return false;
    try {
        return isQualifiedRoute(net::EmailAddress(localpart).domain());
    } catch (...) {
        return false;
    }
}

bool routesByPercent(const std::string& localpart)
{
    const std::size_t percent = localpart.find('%');
    if (percent == std::string::npos)
        return false;
    try {
        // Splits at the first '%': "user%host.example" becomes local part "user" and domain
        // "host.example".
        const net::EmailAddress routed(localpart.substr(0, percent), localpart.substr(percent + 1));
        return isQualifiedRoute(routed.domain());
    } catch (...) {
        return false;
    }
}

bool routesByBang(const std::string& localpart)
{
    // Every piece before the last is a hop; the last is the user.
    std::size_t start = 0;
    // Only pieces followed by a '!' are tested. "a.example!user" returns true on "a.example".
    // "host!user" tests "host" (one label), finds no further '!' and returns false; the trailing
    // user piece is never looked at.
    for (std::size_t bang = localpart.find('!'); bang != std::string::npos; bang = localpart.find('!', start)) {
        if (isQualifiedRoute(localpart.substr(start, bang - start)))
            return true;
        start = bang + 1;
    }
    return false;
}

} // namespace

RelayAddressCheck::RelayAddressCheck() = default;

RelayAddressCheck::~RelayAddressCheck() = default;

bool RelayAddressCheck::hasRoute(const std::string& localpart)
{
    // Short-circuits, so the later forms are tried only when the earlier ones find no route.
    return routesByAt(localpart) || routesByPercent(localpart) || routesByBang(localpart);
}

unsigned int RelayAddressCheck::recipient(smtp::SmtpResponse& response, const net::EmailAddress& address,
                                          const Parameters&)
{
    // Unrouted local parts pass with 0 and leave the response untouched.
    if (!hasRoute(address.localpart()))
        return 0;
    recordError(mgmt::REASON_RELAY, "RCPT");
    base::Bindings own;
    own.set(smtp::variables::VAR_SMTP_RCPTTO, address.toString());
    log().log(common::NOTICE_RELAY_ADDRESS_DENIED, logBindings(own));
    setReply(response, SMTP_MSG_ACL_RELAY_DENIED);
    return 1;
}

} // namespace smtpin
} // namespace sorvane
} // namespace tamrix
