/*
 * Passes message, file and line unchanged to debug::Exception; it adds no state, only a distinct
 * type to catch.
 */
#include "libutil/IllegalCommandline.h"

namespace tamrix {
namespace util {

IllegalCommandline::IllegalCommandline(const std::string& message, const char* file,
                                       unsigned int line)
    : debug::Exception(message, file, line)
{
}

IllegalCommandline::~IllegalCommandline() = default;

} // namespace util
} // namespace tamrix
