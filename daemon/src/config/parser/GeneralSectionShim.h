// The <general> section of the daemon's configuration file: the Unix
// start-up settings of the generic daemon section ("workingdirectory",
// "daemonize", "changeroot", "pidfile", "userid"), and for
// "workingdirectory" also the scan engine's and the configuration's own
// working directory, which is then marked as given. Paths are stored as
// written. Errors are the generic section's ("WorkingDirectory: Quote
// expected", "unknown command  `<keyword>'").
#pragma once

#include "libconfig/DaemonSection.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {

class Config;

namespace parser {

class general_section_shim : public tamrix::config::input_shims::daemon_section {
public:
    explicit general_section_shim(Config& config);
    ~general_section_shim() override;

    void parseCommand(const std::string& keyword, io::InputStream& stream) const override;

private:
    Config& m_config;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
