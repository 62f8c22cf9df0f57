#include "libldap/LdapAuthConfig.h"

#include <tuple>

namespace tamrix {
namespace ldap {

std::string toString(BindMethod method)
{
    switch (method) {
    case BIND_BASIC:
        return "basic";
    case BIND_SIMPLE:
        return "simple";
    case BIND_SASL:
        return "sasl";
    }
    return std::string();
}

LdapAuthConfig::LdapAuthConfig() : method(DEFAULT_METHOD) {}

bool LdapAuthConfig::operator<(const LdapAuthConfig& other) const
{
    // std::string compares its bytes as unsigned characters, a proper
    // prefix first; the list compares element by element likewise.
    return std::tie(user, password, method, mechanisms) <
           std::tie(other.user, other.password, other.method, other.mechanisms);
}

} // namespace ldap
} // namespace tamrix
