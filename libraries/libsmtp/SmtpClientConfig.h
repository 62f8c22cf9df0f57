// The settings of one outgoing SMTP connection: 7-bit conversion for
// servers without 8BITMIME, the name announced with EHLO or HELO, the
// command time-out and the MIME nesting limit of that conversion. A plain
// record whose constructor sets the defaults; nothing fails.
#pragma once

#include "libbase/Timeout.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace smtp {

struct SmtpClientConfig {
    // Bit of `mode`: convert a mail to 7-bit before sending it to a server
    // that did not announce 8BITMIME.
    static constexpr std::int32_t MODE_7BIT = 1;

    static constexpr std::int32_t DEFAULT_MODE = 0;
    static const char* const DEFAULT_HELO; // "localhost"
    static const base::Timeout DEFAULT_COMMAND_TIMEOUT; // 600 s
    static constexpr std::int32_t DEFAULT_MAX_MIME_RECURSION = 100;

    SmtpClientConfig();

    std::int32_t mode;
    std::string helo;
    base::Timeout commandTimeout;
    std::int32_t maxMimeRecursion;
};

} // namespace smtp
} // namespace tamrix
