// One attribute of a directory entry: its description as the server sent
// it and its values in server order. Two attributes are equal when their
// names match without regard to ASCII case and their values match in order.
// toString gives "name=value" for every value, sorted bytewise and joined
// by ",", so results compare whatever order the server used. A plain
// copyable value; nothing fails.
#pragma once

#include "libldap/LdapValue.h"

#include <cstddef>
#include <list>
#include <string>

namespace tamrix {
namespace ldap {

class LdapAttribute {
public:
    typedef std::list<LdapValue> Values;
    typedef Values::const_iterator const_iterator;

    explicit LdapAttribute(const std::string& name);

    void add(const LdapValue& value);

    const std::string& name() const { return m_name; }
    const Values& values() const { return m_values; }
    const_iterator begin() const { return m_values.begin(); }
    const_iterator end() const { return m_values.end(); }
    bool empty() const { return m_values.empty(); }
    std::size_t size() const { return m_values.size(); }

    bool operator==(const LdapAttribute& other) const;

private:
    std::string m_name;
    Values m_values;
};

std::string toString(const LdapAttribute& attribute);

} // namespace ldap
} // namespace tamrix
