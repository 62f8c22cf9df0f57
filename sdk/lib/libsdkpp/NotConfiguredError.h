// A setting the engine needs is missing.
#pragma once

#include "libsdkpp/SdkError.h"

#include <string>

namespace tamrix {
namespace sdkpp {

class NotConfiguredError : public SdkError {
public:
    NotConfiguredError(const std::string& message, const char* file, unsigned int line);
    ~NotConfiguredError() override;
};

} // namespace sdkpp
} // namespace tamrix
