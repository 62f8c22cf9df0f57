/*
 * Builds an attribute by appending values in the order given, then compares or prints it. Equality
 * needs the name to match in any ASCII case and the values to match position by position. The text
 * form sorts its name=value pieces, so value order does not matter there.
 */
#include "libldap/LdapAttribute.h"

#include "libbase/StringTools.h"

#include <algorithm>
#include <vector>

namespace tamrix {
namespace ldap {

LdapAttribute::LdapAttribute(const std::string& name) : m_name(name) {}

void LdapAttribute::add(const LdapValue& value)
{
    m_values.push_back(value);
}

bool LdapAttribute::operator==(const LdapAttribute& other) const
{
    if (base::compareNoCase(m_name, other.m_name) != 0 || m_values.size() != other.m_values.size())
        return false;
    for (const_iterator a = begin(), b = other.begin(); a != end(); ++a, ++b) {
        // LdapValue offers only operator<, so two values count as equal when neither is less than
        // the other.
        if (*a < *b || *b < *a)
            return false;
    }
    return true;
}

std::string toString(const LdapAttribute& attribute)
{
    std::vector<std::string> texts;
    for (const LdapValue& value : attribute)
        texts.push_back(attribute.name() + "=" + value.getString());
    std::sort(texts.begin(), texts.end());
    return base::join(texts.begin(), texts.end(), ",");
}

} // namespace ldap
} // namespace tamrix
