// LDAP names and attributes. ldap_attribute_name (and ldap_sasl_mechanism,
// the same grammar): an ASCII letter, then letters, digits and "-", case
// kept, into the cleared target; no letter first is MatchFailed "Alpha".
// ldap_attribute_type: "text" 0 or "binary" 1 (any case), else MatchFailed
// "'Text' | 'Binary'". ldap_attribute: optional blanks, a name, then
// optionally [blanks] ":" [blanks] and a type (a colon part without a
// readable type stays unread); name cleared and type 0 first.
// ldap_search_scope: [blanks] "Scope" [any case] blanks and "base" 0,
// "onelevel" 1, "subtree" 2 or "children" 3, else MatchFailed "Scope".
// ldap_search_options: [blanks] the quoted search base, then optionally
// blanks, "Filter" (any case), blanks and the quoted filter; each string
// changes its target only when read completely.
#pragma once

#include "libio/InputShim.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class ldap_attribute_name : public io::input_shim {
public:
    explicit ldap_attribute_name(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

typedef ldap_attribute_name ldap_sasl_mechanism;

class ldap_attribute_type : public io::input_shim {
public:
    explicit ldap_attribute_type(std::int32_t& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::int32_t& m_target;
};

class ldap_attribute : public io::input_shim {
public:
    ldap_attribute(std::string& name, std::int32_t& type) : m_name(name), m_type(type) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_name;
    std::int32_t& m_type;
};

class ldap_search_scope : public io::input_shim {
public:
    explicit ldap_search_scope(std::int32_t& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::int32_t& m_target;
};

class ldap_search_options : public io::input_shim {
public:
    ldap_search_options(std::string& base, std::string& filter) : m_base(base), m_filter(filter) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_base;
    std::string& m_filter;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
