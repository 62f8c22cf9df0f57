// The "SNMP options" group of the command line: --snmp / --no-snmp,
// --snmp-address HOST:PORT (an IP address literal; 127.0.0.1:161 unless
// given, no port or port 0 is 161) and --snmp-community NAME. Given the
// parser to register on; evaluate() copies the options given into the
// configuration.
#pragma once

#include "libutil/BoolOption.h"
#include "libutil/SocketAddressOption.h"
#include "libutil/StringOption.h"

namespace tamrix {
namespace util {
class Getopt;
}
namespace sorvane {
namespace config {

class Config;

class SnmpOptions {
public:
    explicit SnmpOptions(util::Getopt& getopt);
    SnmpOptions(const SnmpOptions&) = delete;
    SnmpOptions& operator=(const SnmpOptions&) = delete;

    void evaluate(Config& config) const;

private:
    util::BoolOption m_enable;
    util::SocketAddressOption m_address;
    util::StringOption m_community;
};

} // namespace config
} // namespace sorvane
} // namespace tamrix
