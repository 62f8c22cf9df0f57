// The settings of a pool of directory connections: the servers by priority
// (a lower number is tried first; each list in configuration order), and
// the period and starting value of the pool's demand average. A plain
// record with its defaults; nothing fails.
#pragma once

#include "libbase/Timeout.h"
#include "libldap/LdapConfig.h"

#include <cstdint>
#include <list>
#include <map>

namespace tamrix {
namespace ldap {

struct LdapClientPoolConfig {
    typedef std::map<std::uint32_t, std::list<LdapConfig>> Servers;

    static const base::Timeout DEFAULT_AVERAGE; // 60 s
    static constexpr std::uint64_t DEFAULT_INITIAL_SIZE = 10;

    LdapClientPoolConfig();

    Servers servers;
    base::Timeout average;
    std::uint64_t initialSize;
};

} // namespace ldap
} // namespace tamrix
