// An LDAP server as a URI into the cleared target: a host_port of either IP
// version becomes "ldap://host[:port]" (an IPv6 address in brackets); where
// no host stands, a quoted string is read from where that try stopped and
// taken unchanged (ldaps and ldapi URIs are written in quotes). With a
// priority (ldap_prio_server): then optionally blanks, "prio" in any case,
// blanks and a 32-bit number, an incomplete part left unread. Failures:
// those of quoted_string; a priority too large is "Number overflow".
#pragma once

#include "libio/InputShim.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class ldap_server : public io::input_shim {
public:
    explicit ldap_server(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

class ldap_prio_server : public io::input_shim {
public:
    ldap_prio_server(std::uint32_t& priority, std::string& uri) : m_priority(priority), m_uri(uri) {}
    void parse(io::InputStream& stream) const override;

private:
    std::uint32_t& m_priority;
    std::string& m_uri;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
