// An opened file as a seekable device: besides reading, writing and seeking
// it can be synced to the disk and asked for its status. Opened through a
// Filesystem; failures are IoExceptions of the system calls.
#pragma once

#include "libio/SeekableDevice.h"

namespace tamrix {
namespace io {

class Stat;

class File : public SeekableDevice {
public:
    explicit File(const OpenMode& mode) : SeekableDevice(mode) {}
    ~File() override;

    // Writes the file's data through to the disk.
    virtual void sync() = 0;
    virtual void fstat(Stat& stat) = 0;
};

} // namespace io
} // namespace tamrix
