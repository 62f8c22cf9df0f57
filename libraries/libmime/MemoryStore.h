// A store in memory: a byte vector that the store owns. Given nothing (empty)
// or a block of bytes, which is copied; produces independent devices over
// the vector (MemoryStoreDevice), the vector emptied first when a device is
// opened with both OPEN_WRITE and OPEN_TRUNCATE. Fails only when memory
// runs out.
#pragma once

#include "libmime/Store.h"

#include <cstddef>
#include <vector>

namespace tamrix {
namespace mime {

class MemoryStore : public Store {
public:
    MemoryStore();
    MemoryStore(const void* data, std::size_t length);
    ~MemoryStore() override;

    long size() const override;
    base::SharedPtr<io::SeekableDevice> open(const base::BitFlags<io::OpenFlags, 32>& flags) override;

private:
    // Shared with the open devices, so a device outlives its store safely.
    base::SharedPtr<std::vector<unsigned char>> m_bytes;
};

} // namespace mime
} // namespace tamrix
