/*
 * Reads a running search one entry at a time. Each step drops the current entry and refills the
 * queue from the shared connection only when the queue is empty and the search has not ended. The
 * readers all go through entry(), which asserts that an entry is current.
 */
#include "libldap/LdapSearchResult.h"

#include "libdebug/Assert.h"
#include "libldap/posix/LdapConnection.h"

namespace tamrix {
namespace ldap {

LdapSearchResult::LdapSearchResult(const base::SharedPtr<impl::LdapConnection>& connection, int msgid)
    : m_connection(connection), m_msgid(msgid), m_more(true)
{
}

bool LdapSearchResult::fetchNext(const base::Timeout& timeout)
{
    // The current entry is the queue's front, so moving on starts by dropping it.
    if (!m_entries.empty())
        m_entries.pop_front();
    if (m_entries.empty() && m_more)
        m_more = m_connection->fetch(m_entries, m_msgid, timeout, false);
    return !m_entries.empty();
}

void LdapSearchResult::abandon()
{
    // After the final result, or a previous abandon, the message id is no longer active, so
    // nothing is sent.
    if (!m_more)
        return;
    m_connection->abandon(m_msgid);
    m_more = false;
}

const LdapEntry& LdapSearchResult::entry() const
{
    TAMRIX_ASSERT(!m_entries.empty());
    return m_entries.front();
}

const std::string& LdapSearchResult::dn() const
{
    return entry().dn();
}

std::size_t LdapSearchResult::attributes() const
{
    return entry().size();
}

const LdapAttribute::Values& LdapSearchResult::getAttribute(const std::string& name) const
{
    return entry().attribute(name).values();
}

bool LdapSearchResult::hasAttribute(const std::string& name) const
{
    // find() never throws, unlike attribute(), so a missing name just gives false.
    return entry().find(name) != entry().end();
}

std::vector<std::string> LdapSearchResult::getAttributeNames() const
{
    std::vector<std::string> names;
    for (const LdapEntry::Attributes::value_type& item : entry())
        names.push_back(item.second.name());
    return names;
}

} // namespace ldap
} // namespace tamrix
