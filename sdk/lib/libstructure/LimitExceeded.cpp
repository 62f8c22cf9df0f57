/*
 * Builds the budget's exception by handing message, file and line unchanged to
 * html::LimitExceeded.
 */
#include "libstructure/LimitExceeded.h"

namespace tamrix {
namespace structure {

LimitExceeded::LimitExceeded(const std::string& message, const char* file, unsigned int line)
    : html::LimitExceeded(message, file, line)
{
}

LimitExceeded::~LimitExceeded() = default;

} // namespace structure
} // namespace tamrix
