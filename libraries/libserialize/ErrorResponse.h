// A server's error answer: the request failed at the server, the connection
// stays usable. A FatalResponse by class, so a caller that must tell the two
// apart catches ErrorResponse first.
#pragma once

#include "libserialize/FatalResponse.h"

namespace tamrix {
namespace serialize {

class ErrorResponse : public FatalResponse {
public:
    ErrorResponse(const ErrorInfo& info, const char* file, unsigned int line);
    ~ErrorResponse() override;
};

} // namespace serialize
} // namespace tamrix
