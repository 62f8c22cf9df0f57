// One directory entry: its DN as the server sent it and its attributes,
// filed by name without regard to ASCII case (one attribute per name).
// attribute() of a name the entry lacks throws LdapNotFound; find() never
// throws. toString gives the sorted texts of the attributes (a bare name
// for one without values) joined by ","; the DN is left out, and a list of
// entries joins the texts of the entries that have attributes, sorted. A
// plain copyable value.
#pragma once

#include "libbase/StringTools.h"
#include "libldap/LdapAttribute.h"

#include <cstddef>
#include <list>
#include <map>
#include <string>

namespace tamrix {
namespace ldap {

class LdapEntry {
public:
    typedef std::map<std::string, LdapAttribute, base::LessNoCase> Attributes;
    typedef Attributes::const_iterator const_iterator;

    explicit LdapEntry(const std::string& dn);

    // A name already present in any letter case is replaced.
    void set(const LdapAttribute& attribute);
    const LdapAttribute& attribute(const std::string& name) const;
    const_iterator find(const std::string& name) const { return m_attributes.find(name); }

    const std::string& dn() const { return m_dn; }
    const_iterator begin() const { return m_attributes.begin(); }
    const_iterator end() const { return m_attributes.end(); }
    bool empty() const { return m_attributes.empty(); }
    std::size_t size() const { return m_attributes.size(); }

    bool operator==(const LdapEntry& other) const;

private:
    std::string m_dn;
    Attributes m_attributes;
};

typedef std::list<LdapEntry> LdapEntries;

std::string toString(const LdapEntry& entry);
std::string toString(const LdapEntries& entries);

} // namespace ldap
} // namespace tamrix
