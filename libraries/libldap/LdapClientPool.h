// Bound directory connections shared by several threads: acquire() hands
// out an idle client that is still alive, a new one from the prioritised
// servers while the pool is below its cap, or waits for one to come back.
// The cap follows a time-weighted average of the outstanding requests,
// kept within setLimits(min, max) (max 0: no upper limit). A client comes
// back when the last copy of its pointer goes: kept idle only when it was
// marked with reuse() after a successful use, closed otherwise, so a
// connection that failed leaves the pool. Failures of connecting reach
// acquire()'s caller with the counts restored ("No server available" when
// there is no server to try). Connecting, checking and closing run outside
// the pool's lock. The pool outlives every client it handed out; flush()
// only when none is out. Misuse is an assertion failure.
#pragma once

#include "libbase/SharedPtr.h"
#include "libldap/LdapClient.h"
#include "libldap/LdapClientPoolConfig.h"

namespace tamrix {
namespace ldap {

class LdapClientPool {
public:
    explicit LdapClientPool(const LdapClientPoolConfig& config);

    base::SharedPtr<LdapClient> acquire();
    void reuse(const base::SharedPtr<LdapClient>& client);
    void flush();
    void setLimits(unsigned long min, unsigned long max);

    unsigned long requests() const;
    unsigned long size() const;
    bool empty() const { return size() == 0; }

    struct Implementation;

private:
    base::SharedPtr<Implementation> m_impl;
};

} // namespace ldap
} // namespace tamrix
