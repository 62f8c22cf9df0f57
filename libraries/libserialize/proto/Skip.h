// Passing over values of the tagged serialisation without building them:
// exactly a count of bytes, a sized body, or any value by its id byte. The
// byte limit holds as for every reader (SizeLimitExceeded "skip" for a size
// that runs past it, before anything is skipped); kinds that cannot be
// skipped (the frame and error markers, 0xD2/0xD3) are OutOfRange "skip";
// skipped bytes missing from the input are io::ParseFailed "Premature EOF".
#pragma once

#include <cstdint>

namespace tamrix {
namespace io {
class InputStream;
}

namespace serialize {
namespace proto {
namespace impl {

std::uint64_t skip(io::InputStream& in, std::uint64_t count);
// Reads one id byte and passes over the value it introduces; the count
// includes the id.
std::uint64_t skipByType(io::InputStream& in, std::uint64_t limit);
// A size, then that many bytes.
std::uint64_t skipBySize(io::InputStream& in, std::uint64_t limit);
// A signed (0xC3) or unsigned (0xC2) integer body, read as 64 bits.
std::uint64_t skipInteger(std::uint8_t id, io::InputStream& in, std::uint64_t limit);

} // namespace impl
} // namespace proto
} // namespace serialize
} // namespace tamrix
