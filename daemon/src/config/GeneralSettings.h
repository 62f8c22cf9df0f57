// The daemon's general settings: its working directory (mandatory, set by
// the general section or the working-dir option), whether a
// reconfiguration always reads the TLS files again, and the installation
// directory of the daemon options. A plain record, empty and off by
// default.
#pragma once

#include "libio/Path.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {

struct GeneralSettings {
    io::Path workingDirectory;
    bool alwaysReload = false;
    std::string installDir;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
