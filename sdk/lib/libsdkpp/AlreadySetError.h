// A value that can be set once was set again.
#pragma once

#include "libsdkpp/SdkError.h"

#include <string>

namespace tamrix {
namespace sdkpp {

class AlreadySetError : public SdkError {
public:
    AlreadySetError(const std::string& message, const char* file, unsigned int line);
    ~AlreadySetError() override;
};

} // namespace sdkpp
} // namespace tamrix
