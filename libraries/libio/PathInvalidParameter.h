// The failure of a path operation given a bad argument: a component name
// that is empty or holds "/" or a NUL byte, or a path that cannot be
// appended. Carries only its message.
#pragma once

#include "libio/IoException.h"

#include <string>

namespace tamrix {
namespace io {

class PathInvalidParameter : public PathFailed {
public:
    PathInvalidParameter(const std::string& message, const char* file, unsigned int line);
    ~PathInvalidParameter() override;
};

} // namespace io
} // namespace tamrix
