#include "libldap/LdapConfig.h"

namespace tamrix {
namespace ldap {

bool LdapConfig::operator<(const LdapConfig& other) const
{
    if (server < other.server)
        return true;
    if (other.server < server)
        return false;
    if (tls < other.tls)
        return true;
    if (other.tls < tls)
        return false;
    return auth < other.auth;
}

} // namespace ldap
} // namespace tamrix
