// Loading the OpenLDAP client library the directory connections use: the
// daemon calls setupLdapLibrary with the configured path (empty: the
// library's default name) at start-up and on reconfiguration, before the
// generation's first connection. Only the first successful call loads;
// later ones change nothing. A library that cannot be loaded or lacks a
// needed function throws LdapLibraryError.
#pragma once

#include "libio/Path.h"

namespace tamrix {
namespace ldap {

void setupLdapLibrary(const io::Path& path);

} // namespace ldap
} // namespace tamrix
