/*
 * Registers four options in one getopt section at construction, and later copies into a Config
 * only the options the user gave. Unset options leave the configuration as it stood, so settings
 * from the file survive unless overridden.
 */
#include "libsdkpp/SpamEngineOptions.h"

#include "libsdkpp/Config.h"

#include <string>

namespace tamrix {
namespace sdkpp {

SpamEngineOptions::SpamEngineOptions(util::Getopt& getopt)
    : m_servers(util::OptionHelp("Svdb server (+)", "HOST:PORT[@PRIORITY]")),
      m_socks(util::OptionHelp("SOCKS server", "HOST:PORT"), net::HostPort()),
      m_socksUser(util::OptionHelp("SOCKS username", "USER"), std::string()),
      m_socksPassword(util::OptionHelp("SOCKS password", "PASS"), std::string())
{
    util::Getopt::Section& section = getGetoptSection(getopt);
    section.add(m_servers, "svdb", 'e');
    section.add(m_socks, "socks");
    section.add(m_socksUser, "socks-user");
    section.add(m_socksPassword, "socks-pass");
}

util::Getopt::Section& SpamEngineOptions::getGetoptSection(util::Getopt& getopt)
{
    return getopt.getSection("Scan engine options");
}

void SpamEngineOptions::evaluate(Config& config) const
{
    if (m_servers.isSet()) {
        // Clearing first means a single -e on the command line drops every server the
        // configuration file added.
        config.clearSvdbs();
        for (const util::HostPortPriority& server : m_servers.value())
            config.addSvdb(net::HostPort(server.host(), server.port()), server.priority());
    }
    if (m_socks.isSet())
        config.setSocksProxy(m_socks.value());
    // A password given without --socks-user is ignored; a user given without a password gets an
    // empty password.
    if (m_socksUser.isSet())
        config.setSocksProxyCredentials(m_socksUser.value(),
                                        m_socksPassword.isSet() ? m_socksPassword.value() : std::string());
}

} // namespace sdkpp
} // namespace tamrix
