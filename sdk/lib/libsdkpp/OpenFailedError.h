// A file or connection the engine needed could not be opened.
#pragma once

#include "libsdkpp/SdkError.h"

#include <string>

namespace tamrix {
namespace sdkpp {

class OpenFailedError : public SdkError {
public:
    OpenFailedError(const std::string& message, const char* file, unsigned int line);
    ~OpenFailedError() override;
};

} // namespace sdkpp
} // namespace tamrix
