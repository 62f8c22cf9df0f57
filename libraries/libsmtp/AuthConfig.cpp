/*
 * Keeps the AUTH mode of each configured network in an address scope and looks a client address up
 * in it.
 */
#include "libsmtp/AuthConfig.h"

namespace tamrix {
namespace smtp {

AuthConfig::AuthConfig() : requireTls(false), maxFailures(DEFAULT_MAX_FAILURES) {}

void AuthConfig::add(const net::Netmask& network, AuthMode mode)
{
    modes.set(network, mode);
}

AuthMode AuthConfig::get(const net::IpAddress& address) const
{
    const base::Maybe<AuthMode> mode = modes.match(address);
    // No matching network yields DEFAULT_MODE, which is optional AUTH.
    return mode.isSet() ? mode.value() : DEFAULT_MODE;
}

} // namespace smtp
} // namespace tamrix
