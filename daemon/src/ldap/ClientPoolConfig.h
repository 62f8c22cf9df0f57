// The LDAP module's connection settings: the pool's settings (the
// directory servers by priority, a lower number tried first and each list
// in configuration order; the period and starting value of the pool's
// demand average), then the number of connections, which is also the
// number of worker threads (the configuration refuses 0 while LDAP is on).
// A plain record with its defaults.
#pragma once

#include "libldap/LdapClientPoolConfig.h"

#include <cstdint>

namespace tamrix {
namespace sorvane {
namespace ldap {

struct ClientPoolConfig : public tamrix::ldap::LdapClientPoolConfig {
    static constexpr std::uint32_t DEFAULT_CONNECTIONS = 2;

    ClientPoolConfig();

    std::uint32_t connections;
};

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
