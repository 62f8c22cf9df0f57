// The failure of a client-side SMTP step that the server refused: carries
// the command's name and a copy of the server's reply, and reads as
// "SMTP command MAIL FROM failed: 5.1.0 Sender rejected (550)", the reply's
// lines as stored, joined and with white space runs shrunk to one blank.
// Thrown by the stateful client and the commands, caught by the
// transaction runner; building it fails only when memory runs out.
#pragma once

#include "libdebug/Exception.h"
#include "libsmtp/SmtpResponse.h"

#include <string>

namespace tamrix {
namespace smtp {

class SmtpCommandFailed : public debug::Exception {
public:
    SmtpCommandFailed(const std::string& command, const SmtpResponse& response, const char* file,
                      unsigned int line);
    ~SmtpCommandFailed() override;

    const std::string& command() const { return m_command; }
    const SmtpResponse& response() const { return m_response; }

private:
    std::string m_command;
    SmtpResponse m_response;
};

} // namespace smtp
} // namespace tamrix
