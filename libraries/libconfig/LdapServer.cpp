/*
 * Turns a host and port, or a quoted URI, into an LDAP URI. ldap_prio_server adds an optional
 * priority, read through priority_server::readPriority.
 */
#include "libconfig/LdapServer.h"

#include "libconfig/HostPort.h"
#include "libconfig/PriorityServer.h"
#include "libconfig/QuotedString.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

void ldap_server::parse(io::InputStream& stream) const
{
    m_target.clear();
    std::string host;
    unsigned short port = 0;
    try {
        stream >> host_port(host, port, BOTH_IP_VERSIONS);
    } catch (const io::MatchFailed&) {
        // The quoted form is read from where the host and port stopped.
        stream >> quoted_string(m_target);
        return;
    }
    const bool ipv6 = host.find(':') != std::string::npos;
    m_target = "ldap://" + (ipv6 ? "[" + host + "]" : host);
    // Port 0 means no port was written, so the URI shows none.
    if (port != 0)
        m_target += ":" + std::to_string(port);
}

void ldap_prio_server::parse(io::InputStream& stream) const
{
    m_priority = 0;
    stream >> ldap_server(m_uri);
    priority_server::readPriority(stream, m_priority);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
