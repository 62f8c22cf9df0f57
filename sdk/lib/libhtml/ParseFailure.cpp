/*
 * Wraps debug::Exception for tokeniser failures, passing message, file and line straight through.
 */
#include "libhtml/ParseFailure.h"

namespace tamrix {
namespace html {

ParseFailure::ParseFailure(const std::string& message, const char* file, unsigned int line)
    : debug::Exception(message, file, line)
{
}

ParseFailure::~ParseFailure() = default;

} // namespace html
} // namespace tamrix
