/*
 * Keeps an entry's attributes in a case-insensitive map and gives lookup, equality and sorted text
 * forms. Lookup by a name the entry lacks throws. The text of an entry list drops entries without
 * attributes before sorting.
 */
#include "libldap/LdapEntry.h"

#include "libldap/LdapError.h"

#include <algorithm>
#include <vector>

namespace tamrix {
namespace ldap {

LdapEntry::LdapEntry(const std::string& dn) : m_dn(dn) {}

void LdapEntry::set(const LdapAttribute& attribute)
{
    // map::insert keeps an existing key, so the old attribute must be erased first. Only then does
    // the new one, and its name spelling as the key, take its place.
    m_attributes.erase(attribute.name());
    m_attributes.insert(std::make_pair(attribute.name(), attribute));
}

const LdapAttribute& LdapEntry::attribute(const std::string& name) const
{
    const_iterator it = m_attributes.find(name);
    if (it == m_attributes.end())
        throw LdapNotFound(__FILE__, __LINE__);
    return it->second;
}

bool LdapEntry::operator==(const LdapEntry& other) const
{
    if (m_dn != other.m_dn || m_attributes.size() != other.m_attributes.size())
        return false;
    // Both maps use the same comparator, so walking them in step pairs the attributes. The key
    // check is case-sensitive, so "cn" and "CN" make the entries differ.
    for (const_iterator a = begin(), b = other.begin(); a != end(); ++a, ++b) {
        if (a->first != b->first || !(a->second == b->second))
            return false;
    }
    return true;
}

std::string toString(const LdapEntry& entry)
{
    std::vector<std::string> texts;
    for (const LdapEntry::Attributes::value_type& item : entry)
        texts.push_back(item.second.empty() ? item.second.name() : toString(item.second));
    std::sort(texts.begin(), texts.end());
    return base::join(texts.begin(), texts.end(), ",");
}

std::string toString(const LdapEntries& entries)
{
    std::vector<std::string> texts;
    for (const LdapEntry& entry : entries) {
        // An entry without attributes would add an empty piece and a stray ",", so it is skipped.
        if (!entry.empty())
            texts.push_back(toString(entry));
    }
    std::sort(texts.begin(), texts.end());
    return base::join(texts.begin(), texts.end(), ",");
}

} // namespace ldap
} // namespace tamrix
