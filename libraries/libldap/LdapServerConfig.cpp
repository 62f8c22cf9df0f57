#include "libldap/LdapServerConfig.h"

namespace tamrix {
namespace ldap {

LdapServerConfig::LdapServerConfig() : connectTimeout(DEFAULT_CONNECT_TIMEOUT) {}

bool LdapServerConfig::operator<(const LdapServerConfig& other) const
{
    if (uri < other.uri)
        return true;
    if (!(uri == other.uri))
        return false;
    return connectTimeout < other.connectTimeout;
}

} // namespace ldap
} // namespace tamrix
