/*
 * Owns one byte vector through a shared pointer that every device it opens also holds. Writes
 * through any device therefore show in size() and in the other devices.
 */
#include "libmime/MemoryStore.h"

#include "libmime/MemoryStoreDevice.h"

namespace tamrix {
namespace mime {

MemoryStore::MemoryStore() : m_bytes(base::make_shared<std::vector<unsigned char>>())
{
}

MemoryStore::MemoryStore(const void* data, std::size_t length)
    : m_bytes(base::make_shared<std::vector<unsigned char>>(
          static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + length))
{
}

MemoryStore::~MemoryStore() = default;

long MemoryStore::size() const
{
    return static_cast<long>(m_bytes->size());
}

base::SharedPtr<io::SeekableDevice> MemoryStore::open(const base::BitFlags<io::OpenFlags, 32>& flags)
{
    // Truncation happens here, before the device exists, and only together with write access;
    // OPEN_TRUNCATE alone leaves the bytes as they are.
    if ((flags & io::OPEN_WRITE) && (flags & io::OPEN_TRUNCATE))
        m_bytes->clear();
    return base::SharedPtr<io::SeekableDevice>(new MemoryStoreDevice(m_bytes, flags));
}

} // namespace mime
} // namespace tamrix
