// Violations of the velocitor protocol by a server. None of them is an
// input/output failure, so a query is never repeated after one; the
// connection that saw it is closed. ProtocolError's default message is
// "Velocitor protocol error."; the subclasses carry a headline that names the
// server and a detail (headline, ": ", detail).
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace velocitor {

class ProtocolError : public debug::Exception {
public:
    ProtocolError(const char* file, unsigned int line);
    ProtocolError(const std::string& message, const char* file, unsigned int line);
    ~ProtocolError() override;
};

} // namespace velocitor
} // namespace tamrix
