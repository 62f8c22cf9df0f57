/*
 * Wraps one shared connection: the constructor opens it from the config, and search() sends the
 * request, then gives the message id and a share of the connection to a new result.
 */
#include "libldap/LdapClient.h"

#include "libldap/posix/LdapConnection.h"

namespace tamrix {
namespace ldap {

LdapClient::LdapClient(const LdapConfig& config) : m_connection(base::make_shared<impl::LdapConnection>(config)) {}

base::SharedPtr<LdapSearchResult> LdapClient::search(const LdapSearch& search)
{
    const int msgid = m_connection->search(search);
    return base::make_shared<LdapSearchResult>(m_connection, msgid);
}

} // namespace ldap
} // namespace tamrix
