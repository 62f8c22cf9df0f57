// The "Unix daemon options" group of the command line: --daemonize /
// --no-daemonize, --nanny / --no-nanny, -P/--pidfile PATH, --chroot PATH,
// --uid UID and --gid GID. Given the parser to register on; evaluate()
// overwrites the daemon settings of the options given and leaves the others
// (from the configuration file, say) alone.
#pragma once

#include "libutil/BoolOption.h"
#include "libutil/DaemonConfig.h"
#include "libutil/StringOption.h"

#include <string>

namespace tamrix {
namespace util {
class Getopt;
}
namespace config {
namespace options {

class DaemonOptions {
public:
    explicit DaemonOptions(util::Getopt& getopt);
    DaemonOptions(const DaemonOptions&) = delete;
    DaemonOptions& operator=(const DaemonOptions&) = delete;

    void evaluate(util::DaemonConfig& config) const;
    // No option sets it: always empty.
    const std::string& installDir() const { return m_installDir; }

private:
    util::BoolOption m_daemonize;
    util::BoolOption m_nanny;
    util::StringOption m_pidFile;
    util::StringOption m_chroot;
    util::StringOption m_user;
    util::StringOption m_group;
    std::string m_installDir;
};

} // namespace options
} // namespace config
} // namespace tamrix
