// A request was scanned again without being cleared first.
#pragma once

#include "libsdkpp/SdkError.h"

#include <string>

namespace tamrix {
namespace sdkpp {

class AlreadyScannedError : public SdkError {
public:
    AlreadyScannedError(const std::string& message, const char* file, unsigned int line);
    ~AlreadyScannedError() override;
};

} // namespace sdkpp
} // namespace tamrix
