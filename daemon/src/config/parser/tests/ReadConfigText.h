// The root of the configuration file over a text read as a file of the
// given name: "" when it parses into the configuration, else the failure's
// message with its position.
#pragma once

#include "config/Config.h"
#include "config/parser/ConfigShim.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"

#include <string>

namespace tamrix {
namespace sorvane {
namespace config {
namespace test {

inline std::string readConfigText(Config& config, const std::string& text, const std::string& name)
{
    try {
        io::MemoryDevice device(text);
        io::InputStream stream(device);
        parser::config_shim(config).parseFile(stream, io::Path(name));
    } catch (const io::ParseFailed& e) {
        return e.message();
    }
    return "";
}

} // namespace test
} // namespace config
} // namespace sorvane
} // namespace tamrix
