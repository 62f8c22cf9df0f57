// A device with a position: tell, seek from the start, the current position
// or the end, and truncate at the position. isSeekable probes whether a
// device really supports seeking.
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/Device.h"

#include <cstdint>

namespace tamrix {
namespace io {

enum SeekReference { FROM_BEGIN = 0, FROM_CURRENT = 1, FROM_END = 2 };

class SeekableDevice : public Device {
public:
    explicit SeekableDevice(const OpenMode& mode) : Device(mode) {}
    ~SeekableDevice() override;

    virtual std::int64_t tell() const = 0;
    // Returns the new position.
    virtual std::int64_t seek(std::int64_t offset, SeekReference origin) = 0;
    // Cuts the data at the current position.
    virtual void truncate() = 0;
};

// True when tell() and a seek to that position both succeed; never throws.
bool isSeekable(const base::SharedPtr<SeekableDevice>& device);

} // namespace io
} // namespace tamrix
