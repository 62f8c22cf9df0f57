/*
 * Keeps a writable memory device pointed at a byte vector's storage, and points it again at the
 * new start after each resize that the device asks for.
 */
#include "libio/VectorDevice.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace io {

VectorDevice::VectorDevice(std::vector<unsigned char>& bytes, const OpenMode& mode)
    : VectorDevice(base::fake_shared(bytes), mode)
{
}

VectorDevice::VectorDevice(const base::SharedPtr<std::vector<unsigned char>>& buffer,
                           const OpenMode& mode)
    : WritableMemoryDevice(mode), m_vector(buffer)
{
    TAMRIX_ASSERT(!buffer.empty());
    // An empty vector may report a null data(); the device then covers zero bytes.
    setBuffer(m_vector->data(), m_vector->size());
}

VectorDevice::~VectorDevice() = default;

void* VectorDevice::resize(std::size_t size)
{
    m_vector->resize(size);
    // Resizing may reallocate, so the possibly moved start is returned.
    return m_vector->data();
}

} // namespace io
} // namespace tamrix
