/*
 * Orders connection recipes lexicographically: server, then TLS, then bind settings, each by its
 * own operator<.
 */
#include "libldap/LdapConfig.h"

#include <tuple>

namespace tamrix {
namespace ldap {

bool LdapConfig::operator<(const LdapConfig& other) const
{
    return std::tie(server, tls, auth) < std::tie(other.server, other.tls, other.auth);
}

} // namespace ldap
} // namespace tamrix
