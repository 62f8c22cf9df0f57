// The complete recipe for one directory connection: where the server is
// (server), the TLS options (tls) and the bind (auth), each with its own
// defaults. A plain copyable record; nothing fails. The order only files
// the records as map keys, it means no priority: part by part in the order
// server, tls, auth, so servers with the same URI and time-out but other
// TLS or bind settings are distinct keys.
#pragma once

#include "libldap/LdapAuthConfig.h"
#include "libldap/LdapServerConfig.h"
#include "libldap/LdapTlsConfig.h"

namespace tamrix {
namespace ldap {

struct LdapConfig {
    bool operator<(const LdapConfig& other) const;

    LdapServerConfig server;
    LdapTlsConfig tls;
    LdapAuthConfig auth;
};

} // namespace ldap
} // namespace tamrix
