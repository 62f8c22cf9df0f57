/*
 * Fills a guardline client pool configuration from its section's keyword lines. Every other
 * keyword and every nested block is passed on to section_shim.
 */
#include "libconfig/GuardlineSection.h"

#include "libconfig/PriorityServer.h"
#include "libconfig/Timeout.h"
#include "libconfig/ValueLine.h"
#include "libio/InputStream.h"
#include "libnet/IpAddress.h"
#include "libnet/SocketAddress.h"

#include <cstdint>

namespace tamrix {
namespace config {
namespace input_shims {

guardline_section::guardline_section(guardline::GuardlineClientPoolConfig& config, const std::string& name)
    : section_shim(name), m_config(config)
{
}

guardline_section::~guardline_section() = default;

// Delegates to the base so that any nested block fails exactly as it does in section_shim.
void guardline_section::parseSubsection(const std::string& name, io::InputStream& stream) const
{
    // The section holds keyword lines only.
    section_shim::parseSubsection(name, stream);
}

void guardline_section::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    if (keyword == "server") {
        std::string host;
        unsigned short port = 0;
        std::uint32_t priority = 0;
        stream >> value_line(priority_server(host, port, priority), "Server");
        // Servers are grouped by priority in reading order. A port of 0, meaning none was written,
        // becomes DEFAULT_PORT.
        m_config.servers[priority].push_back(net::HostPort(host, port == 0 ? DEFAULT_PORT : port));
    } else if (keyword == "datatimeout" || keyword == "timeout") {
        double seconds = 0.0;
        // Both keywords report their errors under the name "DataTimeout".
        stream >> value_line(timeout_ms(seconds), "DataTimeout");
        m_config.dataTimeout = base::Timeout(seconds);
    } else if (keyword == "broadcastaddress") {
        std::string host;
        unsigned short port = 0;
        std::uint32_t priority = 0;
        stream >> value_line(priority_server(host, port, priority), "BroadcastAddress");
        // A host name here is refused by the address type itself.
        const net::IpAddress address(host);
        // Each priority holds a set, so a repeated address and port pair is stored only once.
        m_config.broadcast.broadcastAddresses[priority].insert(
            net::SocketAddress(address, port == 0 ? DEFAULT_PORT : port));
    } else if (keyword == "broadcasttimeout") {
        double seconds = 0.0;
        // Unlike the data time-out, this value is read by timeout and not by timeout_ms.
        stream >> value_line(timeout(seconds), "BroadcastTimeout");
        m_config.broadcast.broadcastTimeout = base::Timeout(seconds);
    } else {
        section_shim::parseCommand(keyword, stream);
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
