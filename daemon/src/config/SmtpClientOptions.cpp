/*
 * Turns the repeatable --smtp-out relays into a single default relay pool that replaces the pools
 * from the file.
 */
#include "config/SmtpClientOptions.h"

#include "config/Config.h"
#include "config/DefaultPorts.h"
#include "libutil/Getopt.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {

SmtpClientOptions::SmtpClientOptions(util::Getopt& getopt)
    : m_relays(util::OptionHelp("relay smtp server (+) (127.0.0.1:" + std::to_string(DEFAULT_SMTP_RELAY_PORT) + ")",
                                "HOST:PORT"))
{
    getopt.getSection("SMTP relay options").add(m_relays, "smtp-out", 'o');
}

void SmtpClientOptions::evaluate(Config& config) const
{
    if (!m_relays.isSet())
        return;
    // Any relay given discards every pool of the file; operator[] then creates the "DEFAULT" pool
    // with default settings.
    config.smtpout.pools.clear();
    smtpout::SmtpOutPoolConfig& pool = config.smtpout.pools[smtpout::DEFAULT_POOL_NAME];
    for (const util::HostPortPriority& relay : m_relays.value())
        pool.factory.servers[relay.priority()].push_back(
            net::HostPort(relay.host(), relay.port() == 0 ? DEFAULT_SMTP_RELAY_PORT : relay.port()));
}

} // namespace config
} // namespace sorvane
} // namespace tamrix
