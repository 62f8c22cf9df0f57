// The engine could not allocate what a call needed.
#pragma once

#include "libsdkpp/SdkError.h"

#include <string>

namespace tamrix {
namespace sdkpp {

class OutOfMemoryError : public SdkError {
public:
    OutOfMemoryError(const std::string& message, const char* file, unsigned int line);
    ~OutOfMemoryError() override;
};

} // namespace sdkpp
} // namespace tamrix
