/*
 * Holds a mail address as a local part and a domain, and compares such values. Every constructor
 * ends in the same split: the local part is kept as given, and the domain goes through setDomain,
 * which lower-cases it unless it is bracketed. The exact operators compare byte strings.
 * equalNoCase and lessNoCase ignore case, and lessNoCase is the ordering EmailAddressScope uses
 * for its address map.
 */
#include "libnet/EmailAddress.h"

#include "libbase/StringTools.h"
#include "libdebug/Exception.h"

namespace tamrix {
namespace net {

EmailAddress::EmailAddress(const std::string& text)
{
    // Empty text leaves both parts empty, which is the null sender, and nothing is thrown.
    if (text.empty())
        return;
    const std::string::size_type at = text.rfind('@');
    if (at == std::string::npos) {
        // The local part is stored before the check because isPostmaster reads it, and the domain
        // is still empty here.
        m_localpart = text;
        if (!isPostmaster())
            throw debug::InvalidArgumentException("missing `@'", __FILE__, __LINE__);
        return;
    }
    m_localpart = text.substr(0, at);
    setDomain(text.substr(at + 1));
}

EmailAddress::EmailAddress(const char* text) : EmailAddress(std::string(text)) {}

EmailAddress::EmailAddress(const std::string& localpart, const std::string& domain)
    : m_localpart(localpart)
{
    setDomain(domain);
}

void EmailAddress::setDomain(const std::string& domain)
{
    if (!domain.empty() && domain[0] == '[')
        m_domain = domain;
    else
        m_domain = base::lowercase(domain);
}

void EmailAddress::clear()
{
    m_localpart.clear();
    m_domain.clear();
}

void EmailAddress::swap(EmailAddress& other)
{
    m_localpart.swap(other.m_localpart);
    m_domain.swap(other.m_domain);
}

bool EmailAddress::isPostmaster() const
{
    return m_domain.empty() && base::equalNoCase(m_localpart, "Postmaster");
}

std::string EmailAddress::toString() const
{
    if (m_domain.empty())
        return m_localpart;
    return m_localpart + "@" + m_domain;
}

bool operator==(const EmailAddress& a, const EmailAddress& b)
{
    return a.localpart() == b.localpart() && a.domain() == b.domain();
}

bool operator!=(const EmailAddress& a, const EmailAddress& b)
{
    return !(a == b);
}

bool operator<(const EmailAddress& a, const EmailAddress& b)
{
    const int order = a.localpart().compare(b.localpart());
    if (order != 0)
        return order < 0;
    return a.domain() < b.domain();
}

bool equalNoCase(const EmailAddress& a, const EmailAddress& b)
{
    return base::equalNoCase(a.localpart(), b.localpart()) &&
           base::equalNoCase(a.domain(), b.domain());
}

bool lessNoCase(const EmailAddress& a, const EmailAddress& b)
{
    const int32_t order = base::compareNoCase(a.localpart(), b.localpart());
    if (order != 0)
        return order < 0;
    return base::compareNoCase(a.domain(), b.domain()) < 0;
}

} // namespace net
} // namespace tamrix
