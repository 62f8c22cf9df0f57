// A store over a seekable device the caller already has: shared, or only
// borrowed (the caller keeps it alive longer than the store). Every open
// rewinds the one device and returns it (truncated first for OPEN_TRUNCATE),
// so devices from one store share a position; size() seeks to the end. An
// empty device pointer is an assertion failure; device errors pass through.
#pragma once

#include "libmime/Store.h"

namespace tamrix {
namespace mime {

class DeviceStore : public Store {
public:
    explicit DeviceStore(base::SharedPtr<io::SeekableDevice> device);
    explicit DeviceStore(io::SeekableDevice& device);
    ~DeviceStore() override;

    long size() const override;
    base::SharedPtr<io::SeekableDevice> open(const base::BitFlags<io::OpenFlags, 32>& flags) override;

private:
    base::SharedPtr<io::SeekableDevice> m_device;
};

} // namespace mime
} // namespace tamrix
