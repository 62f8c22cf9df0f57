// The failure of a catalogue lookup: an entry with neither a stored value nor
// a default, or a name text that no registered entry has. Given the name
// text; its message is "Undefined variable: " followed by it.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace base {

class UndefinedVariable : public debug::InvalidArgumentException {
public:
    UndefinedVariable(const std::string& name, const char* file, unsigned int line);
};

} // namespace base
} // namespace tamrix
