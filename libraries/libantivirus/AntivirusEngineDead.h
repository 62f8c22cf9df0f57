// The antivirus daemon did not answer before the connection's deadline. Not
// an AntivirusException (callers tell a silent daemon from a failing one);
// the message is the time-out's own ("recv: Operation timed out").
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace antivirus {

class AntivirusEngineDead : public debug::Exception {
public:
    AntivirusEngineDead(const std::string& message, const char* file, unsigned int line);
    ~AntivirusEngineDead() override;

    const char* what() const noexcept override;
};

} // namespace antivirus
} // namespace tamrix
