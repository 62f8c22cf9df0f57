// Byte counts as the int QRL variables hold them: a count above INT_MAX is
// stored as INT_MAX, so that a part beyond 2 GiB never reads as a negative
// size.
#pragma once

#include <climits>
#include <cstdint>

namespace tamrix {
namespace converter {

inline int clampedSize(std::uint64_t bytes)
{
    return bytes > static_cast<std::uint64_t>(INT_MAX) ? INT_MAX : static_cast<int>(bytes);
}

} // namespace converter
} // namespace tamrix
