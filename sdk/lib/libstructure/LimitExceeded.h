// The budget of one whole-mail structure scan is spent ("Structure node
// limit exceeded", "Structure text limit exceeded", ScanBudget.h). It is an
// html::LimitExceeded, so that the one catch a caller keeps for the limits
// of a mail's structure covers both; the scan's tree is gone by then.
#pragma once

#include "libhtml/LimitExceeded.h"

#include <string>

namespace tamrix {
namespace structure {

class LimitExceeded : public html::LimitExceeded {
public:
    LimitExceeded(const std::string& message, const char* file, unsigned int line);
    ~LimitExceeded() override;
};

} // namespace structure
} // namespace tamrix
