// The log catalogue of the fridge engine: the section "fridge" (every level
// by default), under which the daemon's fridge and reprocess messages are
// logged too and which the logging section of the configuration can narrow.
// Built at static initialisation; nothing fails at run time.
#pragma once

#include "liblog/SectionInfo.h"

namespace tamrix {
namespace fridge {
namespace logging {

extern const log::SectionName LOG_SECTION_FRIDGE;

} // namespace logging
} // namespace fridge
} // namespace tamrix
