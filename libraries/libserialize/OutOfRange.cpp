/*
 * Prefixes the given description with "Out of range: " and passes it on to SerializeError.
 */
#include "libserialize/OutOfRange.h"

namespace tamrix {
namespace serialize {

OutOfRange::OutOfRange(const std::string& what, const char* file, unsigned int line)
    : SerializeError("Out of range: " + what, file, line)
{
}

OutOfRange::~OutOfRange() = default;

} // namespace serialize
} // namespace tamrix
