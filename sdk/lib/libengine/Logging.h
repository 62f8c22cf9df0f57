// The log messages of the spam engine, in the general section; each binds
// "message" to the text of the failure. Built at static initialisation.
#pragma once

#include "liblog/MessageInfo.h"

namespace tamrix {
namespace engine {

// "Dynamic data update failed: <message>"
extern const log::MessageName LOG_UPDATE_FAILED;
// "GTUBE: <message>"
extern const log::MessageName LOG_GTUBE_FAILED;
// "Link pattern refused: <message>": a downloaded link pattern left out of
// the extractor set, logged once for each set built.
extern const log::MessageName LOG_LINK_PATTERN_REFUSED;
// "Structure finding of a nested answer ignored: <message>": the
// database's answer for one part judged the whole mail's structure.
extern const log::MessageName LOG_NESTED_STRUCTURE_IGNORED;

} // namespace engine
} // namespace tamrix
