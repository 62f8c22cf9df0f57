// The server's AUTH policy: AUTH only over TLS or not, the refused attempts
// a connection may make, and the AUTH mode per client network, found by the
// longest configured prefix of the client's own address family (optional
// where no network matches). Filled by the configuration, read by the
// server engine once per connection. Nothing fails.
#pragma once

#include "libnet/IpAddress.h"
#include "libnet/IpAddressScope.h"
#include "libnet/Netmask.h"

namespace tamrix {
namespace smtp {

enum AuthMode {
    AUTH_MODE_DISABLED = 0, // AUTH not offered
    AUTH_MODE_OPTIONAL = 1,
    AUTH_MODE_ENFORCED = 2  // mail commands refused until the client authenticated
};

struct AuthConfig {
    static constexpr unsigned int DEFAULT_MAX_FAILURES = 3;
    static constexpr AuthMode DEFAULT_MODE = AUTH_MODE_OPTIONAL;

    AuthConfig();

    // Stores the mode under the network and prefix length; the same network
    // and length again replaces the mode.
    void add(const net::Netmask& network, AuthMode mode);
    // The mode of the longest configured network that holds the address.
    AuthMode get(const net::IpAddress& address) const;

    // AUTH is offered and accepted only after a TLS upgrade.
    bool requireTls;
    // Refused AUTH attempts after which the connection is closed.
    unsigned int maxFailures;
    net::IpAddressScope<AuthMode> modes;
};

} // namespace smtp
} // namespace tamrix
