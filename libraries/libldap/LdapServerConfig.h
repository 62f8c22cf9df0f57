// Where one directory server is and how long to wait for its connection:
// the server URI (scheme "ldap" or "ldaps", host and optional port) and the
// network time-out of the TCP connect in seconds. A plain copyable record
// with its defaults from the DEFAULT_ constants; nothing fails. Ordered
// only so that it can serve in map keys: by URI (host without regard to
// case), then the shorter time-out first.
#pragma once

#include "libbase/Timeout.h"
#include "libnet/Uri.h"

namespace tamrix {
namespace ldap {

struct LdapServerConfig {
    static constexpr double DEFAULT_CONNECT_TIMEOUT = 30.0;

    LdapServerConfig();

    bool operator<(const LdapServerConfig& other) const;

    // The server; "ldaps" (any case) asks for LDAP over TLS.
    net::Uri uri;
    // Establishing the TCP connection.
    base::Timeout connectTimeout;
};

} // namespace ldap
} // namespace tamrix
