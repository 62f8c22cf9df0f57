// The settings of the outbound relay module: the relay pools by name
// (compared byte by byte; the configuration always provides "DEFAULT"),
// whether the relays' statistics are kept, and whether deliveries pass the
// inbound client's data on by XFORWARD or XCLIENT. A plain record, all off
// and empty by default.
#pragma once

#include "smtpout/SmtpOutPoolConfig.h"

#include <map>
#include <string>

namespace tamrix {
namespace sorvane {
namespace smtpout {

// The pool that must always exist.
constexpr const char* DEFAULT_POOL_NAME = "DEFAULT";

struct SmtpOutConfig {
    typedef std::map<std::string, SmtpOutPoolConfig> Pools;

    SmtpOutConfig();

    Pools pools;
    bool snmpEnabled;
    bool autoXforward;
    bool autoXclient;
};

} // namespace smtpout
} // namespace sorvane
} // namespace tamrix
