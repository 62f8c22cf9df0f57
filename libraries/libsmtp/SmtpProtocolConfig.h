// The settings an SMTP server engine is built with: the names it presents,
// time-outs and limits, TLS on connect, the AUTH policy, the ESMTP
// extensions it offers and replacement texts for the reply catalogue. A
// plain record whose constructor sets the defaults; engines read it by
// reference, so it outlives them. Nothing fails.
#pragma once

#include "libbase/BitFlags.h"
#include "libsmtp/AuthConfig.h"
#include "libsmtp/SmtpMessageInfo.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace smtp {

// Bit numbers of SmtpProtocolConfig::extensions.
enum SmtpExtension {
    EXTENSION_8BITMIME = 0,
    EXTENSION_SIZE = 1,
    EXTENSION_VRFY = 2,
    EXTENSION_STARTTLS = 3, // never together with tlsOnConnect
    EXTENSION_XCLIENT = 4,
    EXTENSION_XFORWARD = 5,
    EXTENSION_AUTH = 6,
    EXTENSION_PIPELINING = 7,
    EXTENSION_DSN = 8
};

struct SmtpProtocolConfig {
    static const double DEFAULT_SESSION_TIMEOUT;                    // 3600 s
    static const double DEFAULT_COMMAND_TIMEOUT;                    // 300 s
    static constexpr std::uint32_t DEFAULT_MAX_RECIPIENTS = 100;
    static constexpr std::uint32_t DEFAULT_MAX_MAILSIZE = 262144000; // 250 MiB
    static constexpr std::uint32_t DEFAULT_MAX_INVALID_COMMANDS = 5;

    SmtpProtocolConfig();

    // Bound as "domain", "product-name" and "version" in every reply.
    std::string domain;
    std::string productName;
    std::string version;
    // A session older than this is ended at its next request.
    double sessionTimeout;
    // Deadline of each request, message chunk, TLS handshake and reply.
    double commandTimeout;
    // Distinct accepted recipients per transaction.
    std::uint32_t maxRecipients;
    // Largest message in bytes after dot-unstuffing; announced with SIZE.
    std::uint32_t maxMailsize;
    // Protocol refusals tolerated per session; the next closes it.
    std::uint32_t maxInvalidCommands;
    // TLS handshake right after the connection is accepted.
    bool tlsOnConnect;
    AuthConfig auth;
    base::BitFlags<SmtpExtension, 32> extensions;
    // Replacement texts of catalogue entries.
    SmtpMessageCatalogue messages;
};

} // namespace smtp
} // namespace tamrix
