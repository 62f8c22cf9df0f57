// The failure of an SMTP event listener as the event multiplexer passes it
// on: the message, source file and line of the exception it replaces.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace smtp {

class SmtpEventListenerException : public debug::Exception {
public:
    SmtpEventListenerException(const std::string& message, const char* file, unsigned int line);
    ~SmtpEventListenerException() override;
};

} // namespace smtp
} // namespace tamrix
