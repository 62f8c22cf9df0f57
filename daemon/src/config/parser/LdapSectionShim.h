// The <ldap> section: "enable" (boolean) switches the recipient lookup on
// or off; "server" (host, optional port, optional "prio" and a priority,
// or a quoted URI such as an ldaps one) appends a server with the library's
// defaults to the list of its priority; "maxconnections" sets the pool
// size; "bind" (optional method, optional quoted name and password)
// replaces the bind of every server given so far, so it follows the server
// lines it is meant for; "library" (quoted path) names the client library;
// the <query> subsection sets the recipient search. Value errors carry the
// keyword's name; unknown keywords and subsections fail as in section_shim.
#pragma once

#include "libconfig/SectionShim.h"

namespace tamrix {
namespace sorvane {
namespace ldap {
struct LdapConfig;
}
namespace config {
namespace parser {

class ldap_section_shim : public tamrix::config::input_shims::section_shim {
public:
    ldap_section_shim(ldap::LdapConfig& config, bool& ldapSwitch);
    ~ldap_section_shim() override;

    void parseSubsection(const std::string& name, io::InputStream& stream) const override;
    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    ldap::LdapConfig& m_config;
    bool& m_switch;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
