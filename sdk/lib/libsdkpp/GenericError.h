// An unexpected failure inside the engine or its interface.
#pragma once

#include "libsdkpp/SdkError.h"

#include <string>

namespace tamrix {
namespace sdkpp {

class GenericError : public SdkError {
public:
    GenericError(const std::string& message, const char* file, unsigned int line);
    ~GenericError() override;
};

} // namespace sdkpp
} // namespace tamrix
