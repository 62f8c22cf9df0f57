// The log messages of the C interface, in the general section.
#pragma once

#include "liblog/MessageInfo.h"

namespace tamrix {
namespace sdk {

// "There are no Svdb keys configured"
extern const log::MessageName WARNING_SDK_NO_SVDB_KEYS;

} // namespace sdk
} // namespace tamrix
