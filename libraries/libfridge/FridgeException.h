// The refusals of the fridge engine's freeze: "no free places in the
// fridge", "canceled freeze call", "unknown error", and a value that would
// break the control file's lines.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace fridge {

class FridgeException : public debug::Exception {
public:
    FridgeException(const std::string& message, const char* file, unsigned int line);
    ~FridgeException() override;
};

} // namespace fridge
} // namespace tamrix
