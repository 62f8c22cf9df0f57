// A reader would have to consume more bytes than its limit allows; raised before
// the first byte past the limit is read. The message is "Size limit exceeded: "
// and the kind of value ("string", "list").
#pragma once

#include "libserialize/SerializeError.h"

#include <string>

namespace tamrix {
namespace serialize {

class SizeLimitExceeded : public SerializeError {
public:
    SizeLimitExceeded(const std::string& what, const char* file, unsigned int line);
    ~SizeLimitExceeded() override;
};

} // namespace serialize
} // namespace tamrix
