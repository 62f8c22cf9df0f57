// A growable memory device that owns its bytes (a vector shared with
// nobody). An empty buffer must be opened for writing (assertion failure
// otherwise); the copying constructors start with a copy of the bytes.
#pragma once

#include "libio/VectorDevice.h"

#include <string>

namespace tamrix {
namespace io {

class Buffer : public VectorDevice {
public:
    explicit Buffer(const OpenMode& mode);
    // Copies the bytes; position 0.
    Buffer(const std::string& text, const OpenMode& mode);
    Buffer(const void* data, std::size_t size, const OpenMode& mode);
    ~Buffer() override;
};

} // namespace io
} // namespace tamrix
