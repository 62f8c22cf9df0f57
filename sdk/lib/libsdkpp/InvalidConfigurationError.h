// The configuration as a whole cannot make an engine.
#pragma once

#include "libsdkpp/SdkError.h"

#include <string>

namespace tamrix {
namespace sdkpp {

class InvalidConfigurationError : public SdkError {
public:
    InvalidConfigurationError(const std::string& message, const char* file, unsigned int line);
    ~InvalidConfigurationError() override;
};

} // namespace sdkpp
} // namespace tamrix
