// One open, bound connection to one directory server, as the pool hands it
// out. Constructing it connects, secures and binds (failures propagate,
// and no client exists); search() starts a search and returns its result
// view, which shares the connection, so the connection is closed when the
// client and all its results are gone. Used by one thread at a time.
#pragma once

#include "libbase/SharedPtr.h"
#include "libldap/LdapConfig.h"
#include "libldap/LdapSearch.h"
#include "libldap/LdapSearchResult.h"

namespace tamrix {
namespace ldap {

namespace impl {
class LdapConnection;
}

class LdapClient {
public:
    explicit LdapClient(const LdapConfig& config);

    bool isAlive() const { return !m_connection.empty(); }
    base::SharedPtr<LdapSearchResult> search(const LdapSearch& search);

private:
    base::SharedPtr<impl::LdapConnection> m_connection;
};

} // namespace ldap
} // namespace tamrix
