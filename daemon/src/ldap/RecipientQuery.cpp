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

bool RecipientQuery::isValidRecipient(const net::EmailAddress& recipient)
{
    tamrix::ldap::LdapSearch search;
    search.base = m_base;
    base::basic_format<base::identity<std::string>> filter(m_filter);
    filter.bindings().set("recipient", escapeFilterValue(recipient.toString()));
    search.filter = filter.expand();
    return m_pool.search(search);
}

} // namespace ldap
} // namespace sorvane
} // namespace tamrix
