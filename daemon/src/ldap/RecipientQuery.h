// Whether the directory knows an envelope recipient: one subtree search
// below the configured base with the filter template's %(recipient)
// replaced by the address, escaped as a filter value (RFC 4515) so that it
// matches only itself. True when the search yields an entry, false when it
// ends with none; every other outcome throws and never reads as "unknown":
// a malformed template debug::InvalidArgumentException ("missing `('" or
// "missing `)'", on every call), the module shut down
// thread::FutureCanceled, a directory failure thread::FutureFailed with
// its text. Blocks the caller (a fiber parks) until a worker answers.
// Immutable; any number of callers at once. The module outlives it.
#pragma once

#include "ldap/Query.h"
#include "ldap/SearchConfig.h"
#include "libldap/LdapSearch.h"
#include "policy/RecipientQuery.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace ldap {

class ThreadPool;

class RecipientQuery : public policy::RecipientQuery, public Query {
public:
    RecipientQuery(ThreadPool& pool, const SearchConfig& config);

    // policy::RecipientQuery
    bool isValidRecipient(const net::EmailAddress& recipient) override;

    // The text with every byte that has a meaning in a filter value
    // ("*", "(", ")", "\" and NUL) written as "\" and two hex digits.
    static std::string escapeFilterValue(const std::string& text);

    // The search that answers for the recipient: at most one entry, no
    // attributes. Throws as isValidRecipient does for a malformed template.
    tamrix::ldap::LdapSearch searchFor(const net::EmailAddress& recipient) const;

private:
    ThreadPool& m_pool;
    const std::string m_base;
    const std::string m_filter;
};

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
