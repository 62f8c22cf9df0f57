/*
 * Keeps a writable memory device pointed at a string's characters, and points it again at the
 * start each time the device makes the string grow or shrink.
 */
#include "libio/StringDevice.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace io {

StringDevice::StringDevice(std::string& text, const OpenMode& mode)
    : StringDevice(base::fake_shared(text), mode)
{
}

StringDevice::StringDevice(const base::SharedPtr<std::string>& buffer, const OpenMode& mode)
    : WritableMemoryDevice(mode), m_string(buffer)
{
    TAMRIX_ASSERT(!buffer.empty());
    // Non-const operator[] at index 0 is valid even for an empty string, so an empty text gives a
    // zero-length buffer.
    setBuffer(&(*m_string)[0], m_string->size());
}

StringDevice::~StringDevice() = default;

void* StringDevice::resize(std::size_t size)
{
    m_string->resize(size);
    // Resizing may move the characters, so the start is taken again.
    return &(*m_string)[0];
}

} // namespace io
} // namespace tamrix
