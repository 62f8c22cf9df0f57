/*
 * Turns an envelope recipient into a one-entry directory search and hands it to the worker pool,
 * whose answer is the verdict.
 */
#include "ldap/RecipientQuery.h"

#include "ldap/ThreadPool.h"
#include "libbase/Format.h"
#include "libldap/LdapSearch.h"

namespace tamrix {
namespace sorvane {
namespace ldap {

RecipientQuery::RecipientQuery(ThreadPool& pool, const SearchConfig& config)
    : m_pool(pool), m_base(config.base), m_filter(config.filter)
{
}

std::string RecipientQuery::escapeFilterValue(const std::string& text)
{
    static const char hex[] = "0123456789abcdef";
    std::string escaped;
    for (const char c : text) {
        // Example: '*' is byte 0x2a; byte >> 4 gives 2 and byte & 0x0f gives 10, so it is written
        // "\2a". Every other byte, including those above 0x7f, is copied unchanged.
        if (c == '*' || c == '(' || c == ')' || c == '\\' || c == '\0') {
            const unsigned char byte = static_cast<unsigned char>(c);
            escaped += '\\';
            escaped += hex[byte >> 4];
            escaped += hex[byte & 0x0f];
        } else {
            escaped += c;
        }
    }
    return escaped;
}

tamrix::ldap::LdapSearch RecipientQuery::searchFor(const net::EmailAddress& recipient) const
{
    tamrix::ldap::LdapSearch search;
    search.base = m_base;
    // The template is expanded anew on every call, so a malformed template fails every call, not
    // once at construction.
    base::basic_format<base::identity<std::string>> filter(m_filter);
    // Escaping first keeps an address like "*@test" from turning into a wildcard in the filter.
    filter.bindings().set("recipient", escapeFilterValue(recipient.toString()));
    search.filter = filter.expand();
    // Only whether an entry arrives counts: no attributes ("1.1", RFC 4511)
    // and no second entry need cross the wire.
    search.attributes = {"1.1"};
    search.sizeLimit = 1;
    return search;
}

bool RecipientQuery::isValidRecipient(const net::EmailAddress& recipient)
{
    // Blocks until a worker answers; a cancelled queue or a failed search comes back as the worker
    // pool's exception.
    return m_pool.search(searchFor(recipient));
}

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
