// An argument the engine refuses (its code 9): in the configuration an
// empty or over-long product text, an empty working directory, server or
// proxy host, a port of 0, a proxy password without a user name or keys
// that do not decode; in a request an address it cannot take. The message
// says which.
#pragma once

#include "libsdkpp/SdkError.h"

#include <string>

namespace tamrix {
namespace sdkpp {

class InvalidArgumentError : public SdkError {
public:
    InvalidArgumentError(const std::string& message, const char* file, unsigned int line);
    ~InvalidArgumentError() override;
};

} // namespace sdkpp
} // namespace tamrix
