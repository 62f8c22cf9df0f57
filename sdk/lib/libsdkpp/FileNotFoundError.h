// A file the engine was given does not exist.
#pragma once

#include "libsdkpp/SdkError.h"

#include <string>

namespace tamrix {
namespace sdkpp {

class FileNotFoundError : public SdkError {
public:
    FileNotFoundError(const std::string& message, const char* file, unsigned int line);
    ~FileNotFoundError() override;
};

} // namespace sdkpp
} // namespace tamrix
