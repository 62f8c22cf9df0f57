// The LDAP module's connection settings: the directory servers by priority
// (a lower number is tried first; each list in configuration order), the
// period and starting value of the pool's demand average, and the number
// of connections, which is also the number of worker threads (the
// configuration refuses 0 while LDAP is on). A plain record with its
// defaults.
#pragma once

#include "libbase/Timeout.h"
#include "libldap/LdapConfig.h"

#include <cstdint>
#include <list>
#include <map>

namespace tamrix {
namespace sorvane {
namespace ldap {

struct ClientPoolConfig {
    typedef std::map<std::uint32_t, std::list<tamrix::ldap::LdapConfig>> Servers;

    static const base::Timeout DEFAULT_AVERAGE; // 60 s
    static constexpr std::uint64_t DEFAULT_INITIAL_SIZE = 10;
    static constexpr std::uint32_t DEFAULT_CONNECTIONS = 2;

    ClientPoolConfig();

    Servers servers;
    base::Timeout average;
    std::uint64_t initialSize;
    std::uint32_t connections;
};

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
