// The keywords of an SMTP relay section: "server" lines add relay servers
// by priority (port 25 and priority 0 where none is written), "helo" and
// "datatimeout" set the client's HELO name and command time-out,
// "maxpoolsize" and "maxmailsperconnection" the connection pool. Given the
// factory and pool settings to fill and the section name. Errors carry the
// keyword's name ("Server: ..."); unknown keywords and every block fail as
// in section_shim.
#pragma once

#include "libconfig/SectionShim.h"
#include "libsmtp/SmtpClientFactoryConfig.h"
#include "libsmtp/SmtpClientPoolConfig.h"

#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class smtp_relay_section : public section_shim {
public:
    smtp_relay_section(smtp::SmtpClientFactoryConfig& factory, smtp::SmtpClientPoolConfig& pool,
                       const std::string& name);
    ~smtp_relay_section() override;

    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    smtp::SmtpClientFactoryConfig& m_factory;
    smtp::SmtpClientPoolConfig& m_pool;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
