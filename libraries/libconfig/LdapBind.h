// The bind settings of an LDAP server line. ldap_auth_method: a keyword,
// "basic" (method 0), "simple" (1) or "sasl" (2), the last optionally
// followed directly by "=" and SASL mechanism names separated by "," without
// blanks; the list is cleared once "sasl=" was read and stops before the
// first "," not followed by a name (an empty list is fine), leaving that
// for the line end; otherwise the list is untouched. Another word is
// MatchFailed "ldap authentication methods: 'Simple', 'Basic' or 'Sasl'".
// ldap_bind_options fills an ldap::LdapAuthConfig, every part optional and
// in this order: [blanks] a method (no method: nothing consumed); [blanks]
// the quoted bind user, then optionally blanks, "Password" (any case),
// blanks and the quoted password. User and password change only when read
// completely; quoted-string failures pass through. Nothing here prints the
// password.
#pragma once

#include "libio/InputShim.h"
#include "libldap/LdapAuthConfig.h"

namespace tamrix {
namespace config {
namespace input_shims {

class ldap_auth_method : public io::input_shim {
public:
    ldap_auth_method(ldap::BindMethod& method, ldap::LdapAuthConfig::Mechanisms& mechanisms)
        : m_method(method), m_mechanisms(mechanisms) {}
    void parse(io::InputStream& stream) const override;

private:
    ldap::BindMethod& m_method;
    ldap::LdapAuthConfig::Mechanisms& m_mechanisms;
};

class ldap_bind_options : public io::input_shim {
public:
    explicit ldap_bind_options(ldap::LdapAuthConfig& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    ldap::LdapAuthConfig& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
