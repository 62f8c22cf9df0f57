/*
 * Defines the two time-out defaults and the constructor, which names the domain "localhost", takes
 * the time-outs and limits from the class constants and leaves TLS on connect off; the other
 * members are default-constructed.
 */
#include "libsmtp/SmtpProtocolConfig.h"

namespace tamrix {
namespace smtp {

const double SmtpProtocolConfig::DEFAULT_SESSION_TIMEOUT = 3600.0;
const double SmtpProtocolConfig::DEFAULT_COMMAND_TIMEOUT = 300.0;

SmtpProtocolConfig::SmtpProtocolConfig()
    : domain("localhost"),
      sessionTimeout(DEFAULT_SESSION_TIMEOUT),
      commandTimeout(DEFAULT_COMMAND_TIMEOUT),
      maxRecipients(DEFAULT_MAX_RECIPIENTS),
      maxMailsize(DEFAULT_MAX_MAILSIZE),
      maxInvalidCommands(DEFAULT_MAX_INVALID_COMMANDS),
      tlsOnConnect(false)
{
}

} // namespace smtp
} // namespace tamrix
