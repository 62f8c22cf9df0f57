// The catalogue record of one log section: its name text. A section entry is
// a SectionName whose default value is the section's level range.
#pragma once

#include "libbase/VariableName.h"
#include "liblog/Range.h"

#include <string>

namespace tamrix {
namespace log {

struct SectionInfo {
    std::string name;
};

using SectionName = base::VariableName<Range, SectionInfo>;

} // namespace log
} // namespace tamrix
