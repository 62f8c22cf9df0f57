// The catalogue record of one log message: its name text, the section entry
// it belongs to (not owned; section entries live for the whole process) and
// its level. A message entry is a MessageName whose default value is the
// message's text template with %(name) placeholders.
#pragma once

#include "libbase/VariableName.h"
#include "liblog/Level.h"
#include "liblog/SectionInfo.h"

#include <string>

namespace tamrix {
namespace log {

struct MessageInfo {
    std::string name;
    const SectionName& section;
    levels::Level level;
};

using MessageName = base::VariableName<std::string, MessageInfo>;

} // namespace log
} // namespace tamrix
