// The root of the daemon's configuration file: the generic file grammar
// (comments, blank lines, includes, file and line in every error) with the
// daemon's top-level sections, tried in order, filling one Config: general,
// logging, smtpserver, smtprelay, guardline, tls, spamengine, snmp,
// freezing, usersettings, velocitor, ldap; anything else is "bad directive
// `<word>'", or "directive expected" for a line that does not start with a
// word. A section fails hard once its opening line matched, at the line at
// fault. Each section's grammar is built afresh for every fragment and holds
// only references into the Config. Parsing a file that fails leaves the
// Config partly filled; its caller discards it.
#pragma once

#include "libconfig/ConfigFileShim.h"

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

class config_shim : public tamrix::config::input_shims::config_file_shim {
public:
    explicit config_shim(Config& config);
    ~config_shim() override;

    void parseFragment(io::InputStream& stream) const override;

private:
    Config& m_config;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
