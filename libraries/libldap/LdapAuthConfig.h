// How a directory connection binds: the user (a DN for the basic and simple
// binds, the SASL authentication name for sasl), the password, the bind
// method (BindMethod, text by toString; a value outside the table reads as
// the empty text and is refused when a bind is made) and the SASL
// mechanisms offered, in configured order. The password is a secret: this
// record has no printer, and nothing may log or show it. A plain copyable
// record with its defaults; nothing fails. Ordered only for map keys: user,
// password and each mechanism as byte strings, the method by number.
#pragma once

#include <cstdint>
#include <list>
#include <string>

namespace tamrix {
namespace ldap {

enum BindMethod : std::int32_t { BIND_BASIC = 0, BIND_SIMPLE = 1, BIND_SASL = 2 };

// "basic", "simple", "sasl"; "" for any other value.
std::string toString(BindMethod method);

struct LdapAuthConfig {
    typedef std::list<std::string> Mechanisms;

    static constexpr BindMethod DEFAULT_METHOD = BIND_BASIC;

    LdapAuthConfig();

    bool operator<(const LdapAuthConfig& other) const;

    std::string user;
    std::string password;
    BindMethod method;
    Mechanisms mechanisms;
};

} // namespace ldap
} // namespace tamrix
