// A <pool> subsection of <smtprelay> over a fresh pool record and its name:
// "name" (quoted) or "default" (no value: "DEFAULT") names it, the later
// line winning; the pool keywords are those of the section's own lines:
// "helo" (a domain name, "localhost" or "passthrough"), "encryption"
// ("optional", "enforced" or "verified" with an optional quoted
// parameter), "trustedcertificate" and "trustedcertificatedirectory"
// (quoted paths, one field: the pool's own trust store), "asciiconversion"
// (boolean: 7-bit conversion) and, through the generic relay section,
// "server" (port 25 when none), "datatimeout", "maxpoolsize" and
// "maxmailsperconnection". Value errors carry the keyword's name; other
// keywords fail as in section_shim. Whether a name was given is the
// caller's to check.
#pragma once

#include "libconfig/SmtpRelaySection.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace smtpout {
struct SmtpOutPoolConfig;
}
namespace config {
namespace parser {

class smtp_relay_pool_shim : public tamrix::config::input_shims::smtp_relay_section {
public:
    smtp_relay_pool_shim(std::string& name, smtpout::SmtpOutPoolConfig& pool);
    ~smtp_relay_pool_shim() override;

    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

    // The keywords a pool shares with the section's own lines, except the
    // generic relay section's; false when the keyword is none of them.
    static bool parsePoolCommand(const std::string& keyword, io::InputStream& stream,
                                 smtpout::SmtpOutPoolConfig& pool);

private:
    std::string& m_name;
    smtpout::SmtpOutPoolConfig& m_pool;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
