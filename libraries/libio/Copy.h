// Moves bytes between devices, memory and streams; every form returns the
// number of bytes moved. Device errors pass through. A target that takes no
// byte of a non-empty write is an IoException, never a reason to loop.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tamrix {
namespace io {

class Device;
class InputStream;
class OutputStream;

// Reads until the buffer is full or the source ends.
std::size_t copy(Device& source, void* buffer, std::size_t size);
// Writes until the target has taken every byte.
std::size_t copy(const void* data, std::size_t size, Device& target);
// Pumps through the caller's buffer until the source ends.
std::uint64_t copy(Device& source, Device& target, void* buffer, std::size_t size);
// Pumps through a buffer of the larger of the two block sizes.
std::uint64_t copy(Device& source, Device& target);
// Copies the rest of the input stream into the output stream (not flushed).
std::uint64_t copy(InputStream& source, OutputStream& target);

} // namespace io
} // namespace tamrix
