// The log catalogue of the fridge engine: the section "fridge" (every level
// by default), under which the daemon's fridge and reprocess messages are
// logged too and which the logging section of the configuration can narrow,
// and the engine's own messages (in the general section) with the variable
// they add. Built at static initialisation; nothing fails at run time.
#pragma once

#include "liblog/MessageInfo.h"
#include "liblog/SectionInfo.h"

#include <string>

namespace tamrix {
namespace fridge {
namespace logging {

inline const std::string VAR_LIMIT = "limit";

extern const log::SectionName LOG_SECTION_FRIDGE;

// "[message-id] reprocess error, message"
extern const log::MessageName ERROR_FRIDGE_REPROCESS_FAILED;
// Registered for the catalogue; the engine does not log it.
extern const log::MessageName WARNING_FRIDGE_REMOVE_FAILED;
extern const log::MessageName DEBUG_FRIDGE_MAX_FROZEN_MAILS;
extern const log::MessageName DEBUG_FRIDGE_REPROTASK_FAILED;
// Logged by the store's walker for a control file it cannot read.
extern const log::MessageName ERROR_FRIDGE_READ_FAILED;

} // namespace logging
} // namespace fridge
} // namespace tamrix
