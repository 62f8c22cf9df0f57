// The log section of the library itself, general, for messages that belong
// to no other section. Its default range lets every level through.
#pragma once

#include "liblog/SectionInfo.h"

namespace tamrix {
namespace log {
namespace sections {

extern const SectionName LOG_SECTION_GENERAL;

} // namespace sections
} // namespace log
} // namespace tamrix
