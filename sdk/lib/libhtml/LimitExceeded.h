// A resource limit of the tree builder is exhausted ("Nesting limit
// exceeded", "Node limit exceeded", "Attribute limit exceeded"). It
// leaves DocumentParser::parse; the partial tree stays until the next parse.
#pragma once

#include "libdebug/Exception.h"

#include <string>

namespace tamrix {
namespace html {

class LimitExceeded : public debug::Exception {
public:
    LimitExceeded(const std::string& message, const char* file, unsigned int line);
    ~LimitExceeded() override;
};

} // namespace html
} // namespace tamrix
