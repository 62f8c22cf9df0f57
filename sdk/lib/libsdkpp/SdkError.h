// The root of the spam-engine interface's failures; it adds nothing to
// debug::Exception but its type, so callers can tell the engine's refusals
// from others.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace sdkpp {

class SdkError : public debug::Exception {
public:
    SdkError(const std::string& message, const char* file, unsigned int line);
    ~SdkError() override;
};

} // namespace sdkpp
} // namespace tamrix
