// An e-mail address as a local part (kept as given) and a domain (lower-cased
// unless it is an address literal in brackets). Parsing is lenient: the text
// is split at its last "@" and neither part is checked; a text without "@"
// is accepted only as the bare Postmaster, otherwise it throws
// debug::InvalidArgumentException "missing `@'". Both parts empty is the null
// sender. The operators compare exactly; equalNoCase and lessNoCase ignore
// ASCII case.
#pragma once

#include <string>

namespace tamrix {
namespace net {

class EmailAddress {
public:
    EmailAddress() = default;
    explicit EmailAddress(const std::string& text);
    explicit EmailAddress(const char* text);
    EmailAddress(const std::string& localpart, const std::string& domain);

    const std::string& localpart() const { return m_localpart; }
    const std::string& domain() const { return m_domain; }
    void setLocalpart(const std::string& localpart) { m_localpart = localpart; }
    // Lower-cased unless it begins with "[".
    void setDomain(const std::string& domain);

    bool empty() const { return m_localpart.empty() && m_domain.empty(); }
    void clear();
    void swap(EmailAddress& other);

    // No domain and a local part of "Postmaster" in any case.
    bool isPostmaster() const;
    // Nothing is quoted: "", the local part alone without a domain, else
    // local part "@" domain.
    std::string toString() const;

private:
    std::string m_localpart;
    std::string m_domain;
};

bool operator==(const EmailAddress& a, const EmailAddress& b);
bool operator!=(const EmailAddress& a, const EmailAddress& b);
// Local parts as byte strings first, then domains.
bool operator<(const EmailAddress& a, const EmailAddress& b);

bool equalNoCase(const EmailAddress& a, const EmailAddress& b);
bool lessNoCase(const EmailAddress& a, const EmailAddress& b);

} // namespace net
} // namespace tamrix
