// The engine's own log lines inside the daemon's log: one catalogue entry
// per C log level (0 DEBUG to 7 EMERGENCY) in the general section, each
// showing nothing but the engine's text, and the callback that the
// configuration registers with the engine. The callback's context is the
// log front end it writes to; a level outside 0 to 7, or a missing context
// or text, is an assertion failure.
#pragma once

#include "libsdk/sorvane_sdk.h"
#include "liblog/MessageInfo.h"

namespace tamrix {
namespace sdkpp {

extern const log::MessageName LOG_SDKPP_DEBUG;
extern const log::MessageName LOG_SDKPP_INFO;
extern const log::MessageName LOG_SDKPP_NOTICE;
extern const log::MessageName LOG_SDKPP_WARNING;
extern const log::MessageName LOG_SDKPP_ERROR;
extern const log::MessageName LOG_SDKPP_CRITICAL;
extern const log::MessageName LOG_SDKPP_ALERT;
extern const log::MessageName LOG_SDKPP_EMERGENCY;

void logFromEngine(void* context, SvLogLevel level, const char* message);

} // namespace sdkpp
} // namespace tamrix
