/*
 * Fills the SMTP client factory and pool settings from the keywords of a relay section; a Server
 * line adds one address under its priority, and the other keywords set a single field each. There
 * is no parseSubsection override, so any nested block fails through section_shim.
 */
#include "libconfig/SmtpRelaySection.h"

#include "libconfig/PriorityServer.h"
#include "libconfig/SmtpValues.h"
#include "libconfig/Timeout.h"
#include "libconfig/ValueLine.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace config {
namespace input_shims {

namespace shims = io::input_shims;

namespace {

constexpr unsigned short DEFAULT_SMTP_PORT = 25;

} // namespace

smtp_relay_section::smtp_relay_section(smtp::SmtpClientFactoryConfig& factory,
                                       smtp::SmtpClientPoolConfig& pool, const std::string& name)
    : section_shim(name), m_factory(factory), m_pool(pool)
{
}

smtp_relay_section::~smtp_relay_section() = default;

void smtp_relay_section::parseCommand(const std::string& keyword, io::InputStream& stream) const
{
    if (keyword == "server") {
        std::string host;
        // Port 0 after parsing means none was written and is replaced by 25 below; priority stays
        // 0 when no "prio" suffix follows.
        unsigned short port = 0;
        std::uint32_t priority = 0;
        stream >> value_line(priority_server(host, port, priority), "Server");
        // Appended, so several servers may share a priority and a repeated line adds a duplicate;
        // "Server relay prio 5" lands under 5 on port 25.
        m_factory.servers[priority].push_back(net::HostPort(host, port == 0 ? DEFAULT_SMTP_PORT : port));
    } else if (keyword == "helo") {
        stream >> value_line(smtp_helohostname(m_factory.client.helo), "Helo");
    } else if (keyword == "datatimeout") {
        double seconds = 0.0;
        stream >> value_line(timeout(seconds), "DataTimeout");
        m_factory.client.commandTimeout = base::Timeout(seconds);
    } else if (keyword == "maxpoolsize") {
        stream >> value_line(shims::integer<unsigned int>(m_pool.maxPoolSize, 10), "MaxPoolSize");
    } else if (keyword == "maxmailsperconnection") {
        stream >> value_line(shims::integer<unsigned int>(m_pool.maxMailsPerConnection, 10),
                             "MaxMailsPerConnection");
    } else {
        section_shim::parseCommand(keyword, stream);
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
