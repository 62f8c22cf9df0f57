// The "Checking options (program exits after output)" group of the command
// line: --test-config, --test-svdbs, --test-relays, --test-tls and
// --test-guardline. Given the parser to register on; evaluate() runs the
// first check given in the order classification servers, relays, TLS,
// guardline, configuration (which only prints "The configuration is
// valid.") and tells whether one ran. A check's failure passes through.
#pragma once

#include "libutil/BoolOption.h"

namespace tamrix {
namespace util {
class Getopt;
}
namespace sorvane {
namespace config {

class Config;

class CheckAndQuitOptions {
public:
    explicit CheckAndQuitOptions(util::Getopt& getopt);
    CheckAndQuitOptions(const CheckAndQuitOptions&) = delete;
    CheckAndQuitOptions& operator=(const CheckAndQuitOptions&) = delete;

    bool evaluate(const Config& config) const;

private:
    util::BoolOption m_config;
    util::BoolOption m_svdbs;
    util::BoolOption m_relays;
    util::BoolOption m_tls;
    util::BoolOption m_guardline;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
