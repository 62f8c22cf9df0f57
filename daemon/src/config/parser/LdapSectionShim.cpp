/*
 * Reads the <ldap> section into LdapConfig and into a lookup switch held apart from it, and passes
 * the <query> subsection to its own shim over the search settings. Servers are collected per
 * priority. A bind line changes only the servers already collected, so the order of lines matters.
 */
#include "config/parser/LdapSectionShim.h"

#include "config/parser/LdapQuerySectionShim.h"
#include "ldap/LdapConfig.h"
#include "libconfig/Boolean.h"
#include "libconfig/LdapBind.h"
#include "libconfig/LdapServer.h"
#include "libconfig/QuotedPath.h"
#include "libconfig/ValueLine.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libldap/LdapConfig.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

namespace cfg = tamrix::config::input_shims;

ldap_section_shim::ldap_section_shim(ldap::LdapConfig& config, bool& ldapSwitch)
    : section_shim("ldap"), m_config(config), m_switch(ldapSwitch)
{
}

ldap_section_shim::~ldap_section_shim() = default;

void ldap_section_shim::parseSubsection(const std::string& name, io::InputStream& stream) const
{
    // Only "query" is known here; any other subsection name gets section_shim's failure.
    if (name != "query")
        return section_shim::parseSubsection(name, stream);
    stream >> ldap_query_section_shim(m_config.search);
}

void ldap_section_shim::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    if (keyword == "enable") {
        stream >> cfg::value_line(cfg::boolean(m_switch), "Enable");
    } else if (keyword == "server") {
        // The URI stays as the grammar gives it: a quoted one unchanged (so
        // ldaps works), host and port as "ldap://host[:port]".
        std::uint32_t priority = 0;
        // The priority stays 0 when the line names none, so "Server host" lands in priority 0.
        std::string uri;
        stream >> cfg::value_line(cfg::ldap_prio_server(priority, uri), "Server");
        ::tamrix::ldap::LdapConfig server;
        // Only the URI is set; every other field of the new server keeps the value its type starts
        // with.
        server.server.uri = net::Uri(uri);
        // The list for a priority is created on first use, and servers are appended in file order.
        // For example, two lines with priority 5 give one list of two servers.
        m_config.servers[priority].push_back(server);
    } else if (keyword == "maxconnections") {
        stream >> cfg::value_line(io::input_shims::integer<unsigned int>(m_config.connections), "MaxConnections");
    } else if (keyword == "bind") {
        ::tamrix::ldap::LdapAuthConfig bind;
        // The bind is read into a local first, so a bad line changes no server.
        stream >> cfg::value_line(cfg::ldap_bind_options(bind), "Bind");
        // The bind is copied into every server already listed. With "Server a", then "Bind …",
        // then "Server b", only a gets the bind and b keeps its starting auth.
        for (auto& priority : m_config.servers) {
            for (::tamrix::ldap::LdapConfig& server : priority.second)
                server.auth = bind;
        }
    } else if (keyword == "library") {
        stream >> cfg::value_line(cfg::quoted_path(m_config.library), "Library");
    } else {
        // Any other keyword gets section_shim's failure.
        section_shim::parseCommand(keyword, stream);
    }
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
