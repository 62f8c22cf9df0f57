// The two SPF errors of RFC 4408: PermanentError (PermError, a fault in the
// published records) and TemporaryError (TempError, a DNS failure that may
// pass). Built from the message and the source position; what() is the
// message.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace spf {

// The PermanentError of an include or redirect whose target has no record.
extern const char* const NO_SPF_RECORD;

class PermanentError : public debug::Exception {
public:
    PermanentError(const std::string& message, const char* file, unsigned int line);
    ~PermanentError() override;
};

class TemporaryError : public debug::Exception {
public:
    TemporaryError(const std::string& message, const char* file, unsigned int line);
    ~TemporaryError() override;
};

} // namespace spf
} // namespace tamrix
