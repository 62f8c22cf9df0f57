// One bound connection to one directory server, made from an LdapConfig:
// the client library's API version is checked (3001), the handle is made
// for the URI with protocol 3, no referral chasing and the network
// time-out; an "ldaps" URI or StartTLS gets the TLS options on a TLS
// context of the handle's own; then the bind of the auth part is made, the
// bind and StartTLS waiting no longer than the connect time-out. Searches
// are started and their results fetched within a caller's time-out (0.0:
// no limit) and decoded into LdapEntry values. Every failure of the
// library is an LdapError whose text is the failing step, then ": '", the
// library's text for its code and "'"; a local time-out is
// LdapFetchTimedOut, the server's time and size limits LdapSearchTimedOut
// and LdapSearchLimitReached (the entries read before stay in the caller's
// list). A constructor that fails leaves no handle. There is no reconnect.
// Used by one thread at a time; the handle is unbound when the connection
// and every search result sharing it are gone.
#pragma once

#include "libbase/SharedPtr.h"
#include "libbase/Timeout.h"
#include "libldap/LdapConfig.h"
#include "libldap/LdapEntry.h"
#include "libldap/LdapSearch.h"

namespace tamrix {
namespace ldap {
namespace impl {

class LdapConnection {
public:
    // The client library interface this code is written against.
    static constexpr int SUPPORTED_API_VERSION = 3001;

    explicit LdapConnection(const LdapConfig& config);

    // Starts the search; its message id. A size limit above 2147483647 is
    // debug::OutOfRangeException "numeric overflow" and sends nothing.
    int search(const LdapSearch& search);
    // Appends the entries of one message (all false) or of the whole
    // remaining result (all true); true while more results may follow.
    bool fetch(LdapEntries& entries, int msgid, const base::Timeout& timeout, bool all);
    // The whole search within its own time limit; the number of entries.
    int search(const LdapSearch& search, LdapEntries& entries);
    // Tells the server to stop a search whose results are not wanted, and
    // drops what the library already holds of them.
    void abandon(int msgid);

    struct Implementation;

private:
    base::SharedPtr<Implementation> m_impl;
};

} // namespace impl
} // namespace ldap
} // namespace tamrix
