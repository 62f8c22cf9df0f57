// The byte source and sink behind every stream: files, sockets, spools,
// codec wrappers and memory. read returns the count read (0 at the end of
// the data), write the count taken (a short count is normal, callers loop).
// Failures are IoExceptions; contract violations are assertion failures.
#pragma once

#include "libbase/Virtual.h"
#include "libio/OpenFlags.h"

#include <cstddef>

namespace tamrix {
namespace io {

class Device : private base::Virtual {
public:
    explicit Device(const OpenMode& mode) : m_openMode(mode) {}
    ~Device() override;

    virtual std::size_t read(void* buffer, std::size_t size) = 0;
    virtual std::size_t write(const void* data, std::size_t size) = 0;
    virtual void flush() = 0;
    // The preferred transfer size in bytes.
    virtual std::size_t blockSize() const = 0;

    const OpenMode& openMode() const { return m_openMode; }
    void setOpenMode(const OpenMode& mode) { m_openMode = mode; }

private:
    OpenMode m_openMode;
};

} // namespace io
} // namespace tamrix
