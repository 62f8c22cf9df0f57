/*
 * Probes seeking by seeking to the current position, which moves nothing; any exception from tell
 * or seek counts as not seekable.
 */
#include "libio/SeekableDevice.h"

namespace tamrix {
namespace io {

SeekableDevice::~SeekableDevice() = default;

bool isSeekable(const base::SharedPtr<SeekableDevice>& device)
{
    try {
        device->seek(device->tell(), FROM_BEGIN);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace io
} // namespace tamrix
