// A byte or value that the encoding does not allow here (a reserved id, a
// kind that cannot be skipped, a magnitude that cannot be read back). The
// message is "Out of range: " and what was out of range.
#pragma once

#include "libserialize/SerializeError.h"

#include <string>

namespace tamrix {
namespace serialize {

class OutOfRange : public SerializeError {
public:
    OutOfRange(const std::string& what, const char* file, unsigned int line);
    ~OutOfRange() override;
};

} // namespace serialize
} // namespace tamrix
