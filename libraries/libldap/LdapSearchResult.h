// The entries of one running search, read one message at a time: the
// result shares the connection (keeping it open), knows the search's
// message id and queues the decoded entries. fetchNext() drops the current
// entry and, when none is queued and the search has not ended, fetches one
// message within the given time-out (0.0: no limit); it answers whether an
// entry is current, which is false after a message without an entry (a
// search reference) although more() may still be true. The readers of the
// current entry fail the assertion "!m_entries.empty()" when there is
// none. A fetch failure leaves fetchNext with more() unchanged. Used by one
// thread at a time.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libldap/LdapEntry.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tamrix {
namespace ldap {

namespace impl {
class LdapConnection;
}

class LdapSearchResult {
public:
    LdapSearchResult(const base::SharedPtr<impl::LdapConnection>& connection, int msgid);

    bool fetchNext(const base::Timeout& timeout);
    // Results of the search may still arrive.
    bool more() const { return m_more; }
    // Tells the server to stop a search that has not ended, so that no
    // unread result waits on the connection; nothing for an ended search.
    void abandon();

    const LdapEntry& entry() const;
    const std::string& dn() const;
    std::size_t attributes() const;
    const LdapAttribute::Values& getAttribute(const std::string& name) const;
    bool hasAttribute(const std::string& name) const;
    std::vector<std::string> getAttributeNames() const;

private:
    base::SharedPtr<impl::LdapConnection> m_connection;
    int m_msgid;
    LdapEntries m_entries;
    bool m_more;
};

} // namespace ldap
} // namespace tamrix
