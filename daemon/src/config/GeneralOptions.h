// The "General options" group of the command line: -c/--config FILE (the
// configuration file, "-" for standard input), -w/--working-dir DIR and
// --always-reload. Given the parser to register on; evaluate() reads the
// file named into the configuration (nothing without --config; on a
// reconfiguration a path under the changed root is found inside it), then
// applies the working directory and the reload switch over what the file
// set. The file's errors pass through with their file and line.
// configFile() names the file as those errors do, for the errors found in
// the configuration later.
#pragma once

#include "libutil/BoolOption.h"
#include "libutil/StringOption.h"

#include <string>

namespace tamrix {
namespace io {
class Path;
}
namespace util {
class Getopt;
}
namespace sorvane {
namespace config {

class Config;

class GeneralOptions {
public:
    explicit GeneralOptions(util::Getopt& getopt);
    GeneralOptions(const GeneralOptions&) = delete;
    GeneralOptions& operator=(const GeneralOptions&) = delete;

    // root: the chroot directory of the running configuration, or empty.
    void evaluate(Config& config, const io::Path& root) const;
    // The file evaluate() reads ("-" for standard input), empty without
    // --config.
    std::string configFile(const io::Path& root) const;

private:
    util::StringOption m_config;
    util::StringOption m_workingDirectory;
    util::BoolOption m_alwaysReload;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
