// The LDAP module's directory connections: one pool over the configured
// servers, at most `connections` connections. search() answers whether a
// search yields at least one entry: it reads until the first entry or the
// final result, passing over search references, within ANSWER_TIMEOUT; an
// unfinished search is abandoned before its connection goes back to the
// pool, so no unread result waits on a pooled connection. A connection
// whose search failed is closed, not reused. Directory failures propagate
// as the library's exceptions. Called from the worker threads at once.
#pragma once

#include "ldap/ClientPoolConfig.h"
#include "libbase/Timeout.h"
#include "libldap/LdapClientPool.h"
#include "libldap/LdapSearch.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

class ClientPool {
public:
    // A recipient check waits for this answer while its SMTP client waits
    // for the reply to RCPT; a directory that accepts a search and never
    // answers must not park a worker, and with it every recipient, for
    // ever. The SMTP side then answers with its temporary local error.
    static const base::Timeout ANSWER_TIMEOUT; // 10 s

    explicit ClientPool(const ClientPoolConfig& config, const base::Timeout& answerTimeout = ANSWER_TIMEOUT);

    bool search(const tamrix::ldap::LdapSearch& search);
    void flush();

    unsigned long size() const { return m_pool.size(); }

private:
    tamrix::ldap::LdapClientPool m_pool;
    const base::Timeout m_answerTimeout;
};

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
