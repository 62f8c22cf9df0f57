/*
 * Implements the store over one seekable device. Opening it rewinds and returns that same device,
 * so size() and every open move a single shared position.
 */
#include "libmime/DeviceStore.h"

#include "libdebug/Assert.h"

namespace tamrix {
namespace mime {

DeviceStore::DeviceStore(base::SharedPtr<io::SeekableDevice> device) : m_device(device)
{
    TAMRIX_ASSERT(!m_device.empty());
}

DeviceStore::DeviceStore(io::SeekableDevice& device) : m_device(base::fake_shared(device))
{
}

DeviceStore::~DeviceStore() = default;

long DeviceStore::size() const
{
    return static_cast<long>(m_device->seek(0, io::FROM_END));
}

base::SharedPtr<io::SeekableDevice> DeviceStore::open(const base::BitFlags<io::OpenFlags, 32>& flags)
{
    // Each open starts at offset 0, even when a previous open or size() left the device elsewhere.
    m_device->seek(0, io::FROM_BEGIN);
    if (flags & io::OPEN_TRUNCATE)
        m_device->truncate();
    return m_device;
}

} // namespace mime
} // namespace tamrix
