// The failure of a talk with the antivirus daemon: an error reply, a reply
// that breaks the dialogue, a closed connection, a reply line or alert list
// past its bound. Carries the message, source file and line like every
// debug::Exception; the connection it happened on is not used again.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace antivirus {

class AntivirusException : public debug::Exception {
public:
    AntivirusException(const std::string& message, const char* file, unsigned int line);
    ~AntivirusException() override;

    const char* what() const noexcept override;
};

} // namespace antivirus
} // namespace tamrix
