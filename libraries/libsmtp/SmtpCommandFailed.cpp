/*
 * Builds the exception's text from the command name and the server's reply: the reply lines joined
 * with blanks and their white space normalised, followed by the numeric code in parentheses.
 */
#include "libsmtp/SmtpCommandFailed.h"

#include "libbase/Convert.h"
#include "libbase/StringTools.h"

namespace tamrix {
namespace smtp {

namespace {

std::string getResponseMessage(const SmtpResponse& response)
{
    return base::normalizeSpace(base::join(response.lines().begin(), response.lines().end(), " "));
}

} // namespace

SmtpCommandFailed::SmtpCommandFailed(const std::string& command, const SmtpResponse& response,
                                     const char* file, unsigned int line)
    : debug::Exception(file, line), m_command(command), m_response(response)
{
    setMessage("SMTP command " + m_command + " failed",
               getResponseMessage(m_response) + " (" + base::itostr(m_response.code(), 10, 3) + ")");
}

SmtpCommandFailed::~SmtpCommandFailed() = default;

} // namespace smtp
} // namespace tamrix
