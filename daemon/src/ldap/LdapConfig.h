// The LDAP module's settings: its connection pool, its search, and the
// path of the LDAP client library (empty: the library's default name),
// which the daemon loads when LDAP is switched on. A plain record with its
// defaults.
#pragma once

#include "ldap/ClientPoolConfig.h"
#include "ldap/SearchConfig.h"
#include "libio/Path.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

struct LdapConfig : public ClientPoolConfig {
    SearchConfig search;
    io::Path library;
};

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
