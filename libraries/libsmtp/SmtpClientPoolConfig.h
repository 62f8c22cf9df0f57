// The settings of a pool of SMTP client connections: the base period and
// starting value of the floating average of outstanding requests that
// sizes the pool, the refused commands after which a connection is not
// reused, the most connections open at once (0: no limit) and the MAIL
// commands after which a connection is closed (0: no limit). A plain
// record whose constructor sets the defaults.
#pragma once

#include "libbase/Timeout.h"

#include <cstdint>

namespace tamrix {
namespace smtp {

struct SmtpClientPoolConfig {
    static const base::Timeout DEFAULT_AVERAGE_TIME; // 30 s
    static constexpr std::uint32_t DEFAULT_MAX_ERRORS = 3;
    static constexpr std::uint32_t DEFAULT_INITIAL_AVERAGE = 5;
    static constexpr std::uint32_t DEFAULT_MAX_POOL_SIZE = 0;
    static constexpr std::uint32_t DEFAULT_MAX_MAILS_PER_CONNECTION = 50;

    SmtpClientPoolConfig();

    base::Timeout averageTime;
    std::uint32_t maxErrors;
    std::uint32_t initialAverage;
    std::uint32_t maxPoolSize;
    std::uint32_t maxMailsPerConnection;
};

} // namespace smtp
} // namespace tamrix
