/*
 * Passes the message, source file and line on to debug::Exception unchanged; the class adds no
 * state of its own.
 */
#include "libsmtp/SmtpEventListenerException.h"

namespace tamrix {
namespace smtp {

SmtpEventListenerException::SmtpEventListenerException(const std::string& message,
                                                       const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

SmtpEventListenerException::~SmtpEventListenerException() = default;

} // namespace smtp
} // namespace tamrix
