// The "Antivir options" group of the command line: --antivir / --no-antivir
// and --antivir-port PORT (1 to 65535; anything else is the parser's
// "Invalid argument"). Given the parser to register on; evaluate() copies
// the options given into a scan configuration and leaves the rest alone.
#pragma once

#include "libutil/BoolOption.h"
#include "libutil/IntOption.h"

namespace tamrix {
namespace util {
class Getopt;
}
namespace sdkpp {

class Config;

class AntivirOptions {
public:
    explicit AntivirOptions(util::Getopt& getopt);
    AntivirOptions(const AntivirOptions&) = delete;
    AntivirOptions& operator=(const AntivirOptions&) = delete;

    void evaluate(Config& config) const;

private:
    util::BoolOption m_enable;
    util::IntOption m_port;
};

} // namespace sdkpp
} // namespace tamrix
