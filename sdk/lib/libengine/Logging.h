// The log messages of the spam engine, in the general section; both bind
// "message" to the text of the failure. Built at static initialisation.
#pragma once

#include "liblog/MessageInfo.h"

namespace tamrix {
namespace engine {

// "Dynamic data update failed: <message>"
extern const log::MessageName LOG_UPDATE_FAILED;
// "GTUBE: <message>"
extern const log::MessageName LOG_GTUBE_FAILED;

} // namespace engine
} // namespace tamrix
