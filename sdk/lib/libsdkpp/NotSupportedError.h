// The engine does not offer what was asked of it.
#pragma once

#include "libsdkpp/SdkError.h"

#include <string>

namespace tamrix {
namespace sdkpp {

class NotSupportedError : public SdkError {
public:
    NotSupportedError(const std::string& message, const char* file, unsigned int line);
    ~NotSupportedError() override;
};

} // namespace sdkpp
} // namespace tamrix
