/*
 * Gives each SmtpClientConfig field its default: no 7-bit conversion, the HELO name "localhost", a
 * 600 s command time-out and a MIME nesting limit of 100.
 */
#include "libsmtp/SmtpClientConfig.h"

namespace tamrix {
namespace smtp {

const char* const SmtpClientConfig::DEFAULT_HELO = "localhost";
const base::Timeout SmtpClientConfig::DEFAULT_COMMAND_TIMEOUT(600.0);

SmtpClientConfig::SmtpClientConfig()
    : mode(DEFAULT_MODE), helo(DEFAULT_HELO), commandTimeout(DEFAULT_COMMAND_TIMEOUT),
      maxMimeRecursion(DEFAULT_MAX_MIME_RECURSION)
{
}

} // namespace smtp
} // namespace tamrix
