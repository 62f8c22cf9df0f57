// The input ended inside a value. The message is "Premature EOF deserializing: "
// and the kind of value.
#pragma once

#include "libserialize/SerializeError.h"

#include <string>

namespace tamrix {
namespace serialize {

class PrematureEndOfFile : public SerializeError {
public:
    PrematureEndOfFile(const std::string& what, const char* file, unsigned int line);
    ~PrematureEndOfFile() override;
};

} // namespace serialize
} // namespace tamrix
