/*
 * Registers the SNMP command-line options with a Getopt parser and later copies into a Config only
 * the options that were actually given, so options left out do not overwrite values set elsewhere.
 * evaluate() reads each option's isSet() flag, so it is useful only after the parser has processed
 * the command line.
 */
#include "config/SnmpOptions.h"

#include "config/Config.h"
#include "config/DefaultPorts.h"
#include "libnet/IpAddress.h"
#include "libutil/Getopt.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {

SnmpOptions::SnmpOptions(util::Getopt& getopt)
    : m_enable(util::OptionHelp("enable/disable snmp"), false),
      // The agent's own default: with the empty default community, an agent
      // on every address would answer any host.
      m_address(util::OptionHelp("listen address for incoming connections (127.0.0.1:" +
                                     std::to_string(DEFAULT_SNMP_SERVER_PORT) + ")",
                                 "HOST:PORT"),
                net::SocketAddress(net::IpAddress::LOCALHOST, DEFAULT_SNMP_SERVER_PORT)),
      m_community(util::OptionHelp("community name", "NAME"), std::string())
{
    util::Getopt::Section& section = getopt.getSection("SNMP options");
    // --snmp and --no-snmp are both attached to the same BoolOption, so evaluate() sees one value
    // for the pair.
    section.add(m_enable, "snmp");
    section.add(m_enable, "no-snmp");
    section.add(m_address, "snmp-address");
    section.add(m_community, "snmp-community");
}

void SnmpOptions::evaluate(Config& config) const
{
    // Each option is applied only if given; otherwise the Config keeps its existing value.
    if (m_enable.isSet())
        config.isSet.snmp = m_enable.value();
    if (m_address.isSet()) {
        net::SocketAddress address = m_address.value();
        if (address.port() == 0)
            address.setPort(DEFAULT_SNMP_SERVER_PORT);
        config.snmp.listenAddress = address;
    }
    if (m_community.isSet())
        config.snmp.community = m_community.value();
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
