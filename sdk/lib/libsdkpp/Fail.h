// Turns a failure of the engine's C interface into the exception of its
// code: 1 to 9 and 11 each have their class, every other code (0 included)
// gives a plain SdkError. The handle forms read the code and the text the
// handle keeps (a missing text becomes "unknown error") and leave that
// state in place. None of them returns.
#pragma once

#include "libsdk/sorvane_sdk.h"

namespace tamrix {
namespace sdkpp {

[[noreturn]] void fail(SvErrorCode code, const char* message, const char* file, unsigned int line);
[[noreturn]] void fail(const SvConfig_s* config, const char* file, unsigned int line);
[[noreturn]] void fail(const SvEngine_s* engine, const char* file, unsigned int line);
[[noreturn]] void fail(const SvRequest_s* request, const char* file, unsigned int line);

} // namespace sdkpp
} // namespace tamrix
