#include "libldap/LdapServerConfig.h"

#include <tuple>

namespace tamrix {
namespace ldap {

LdapServerConfig::LdapServerConfig() : connectTimeout(DEFAULT_CONNECT_TIMEOUT) {}

bool LdapServerConfig::operator<(const LdapServerConfig& other) const
{
    // net::Uri's order agrees with its equality (the host without case).
    return std::tie(uri, connectTimeout) < std::tie(other.uri, other.connectTimeout);
}

} // namespace ldap
} // namespace tamrix
