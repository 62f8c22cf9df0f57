#include "libldap/LdapAuthConfig.h"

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
    int order = user.compare(other.user);
    if (order != 0)
        return order < 0;
    order = password.compare(other.password);
    if (order != 0)
        return order < 0;
    if (method != other.method)
        return method < other.method;
    return mechanisms < other.mechanisms;
}

} // namespace ldap
} // namespace tamrix
