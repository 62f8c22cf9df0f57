/*
 * Builds the end-of-input failure by putting "Premature EOF deserializing: " before the kind of
 * value and handing it to SerializeError.
 */
#include "libserialize/PrematureEndOfFile.h"

namespace tamrix {
namespace serialize {

PrematureEndOfFile::PrematureEndOfFile(const std::string& what, const char* file, unsigned int line)
    : SerializeError("Premature EOF deserializing: " + what, file, line)
{
}

PrematureEndOfFile::~PrematureEndOfFile() = default;

} // namespace serialize
} // namespace tamrix
