// The settings of one group of downstream SMTP servers: the servers by
// priority (a lower number is tried first), the time-out of each connection
// attempt, how long a failed server address is skipped, and the settings of
// every client made. A plain record whose constructor sets the defaults.
#pragma once

#include "libbase/Timeout.h"
#include "libnet/HostPort.h"
#include "libsmtp/SmtpClientConfig.h"

#include <cstdint>
#include <list>
#include <map>

namespace tamrix {
namespace smtp {

struct SmtpClientFactoryConfig {
    typedef std::map<std::uint32_t, std::list<net::HostPort>> Servers;

    static const base::Timeout DEFAULT_CONNECT_TIMEOUT; // 5 s
    static const base::Timeout DEFAULT_FAIL_TIMEOUT;    // 5 s

    SmtpClientFactoryConfig();

    Servers servers;
    base::Timeout connectTimeout;
    base::Timeout failTimeout;
    SmtpClientConfig client;
};

} // namespace smtp
} // namespace tamrix
