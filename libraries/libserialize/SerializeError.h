// The failures of the tagged serialisation. SerializeError is an
// io::IoException, so a caller that retries on input/output failures also
// retries on undecodable data; it is raised as itself for format violations
// that name no value kind ("List size mismatch.", "More data announced than
// would fit in the provided integer type."). Its subclasses carry the fixed
// headlines of their kind.
#pragma once

#include "libio/IoException.h"

#include <string>

namespace tamrix {
namespace serialize {

class SerializeError : public io::IoException {
public:
    SerializeError(const std::string& message, const char* file, unsigned int line);
    ~SerializeError() override;
};

} // namespace serialize
} // namespace tamrix
