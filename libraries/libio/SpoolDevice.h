// A seekable device that holds a message while it is written and read
// back: it forwards everything to its backing device, a memory buffer or a
// disk file. A spool over memory that would grow past the spooler's limit
// moves, at that write, into an exclusively created temporary file of the
// spool directory (prefix and 8 random letters and digits), which is
// removed when the last owner releases the spool (Delete). A failed move
// throws the file system's IoException and leaves the spool in memory as
// it was, its file removed; writes to a file fail as file writes do.
// One writer at a time; no lock.
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/Path.h"
#include "libio/SeekableDevice.h"

namespace tamrix {
namespace io {

class Buffer;
class DiskFile;
class SpoolerConfig;

enum SpoolBacking {
    INTERNAL_BUFFER = 0, // the spool's own memory
    INTERNAL_FILE = 1,   // the spool's own temporary file, removed with it
    EXTERNAL_BUFFER = 2, // a caller's buffer
    EXTERNAL_FILE = 3    // a caller's file, never removed
};

class SpoolDevice : public SeekableDevice {
public:
    // Destroy policy: releases the backing device and removes the spool's
    // own temporary file, also when closing it fails.
    struct Delete {
        void operator()(SpoolDevice* device) const;
    };

    // The config belongs to the spooler, which outlives the device.
    explicit SpoolDevice(const SpoolerConfig& config);
    SpoolDevice(const base::SharedPtr<Buffer>& buffer, const SpoolerConfig& config);
    SpoolDevice(const base::SharedPtr<DiskFile>& file, const SpoolerConfig& config);
    ~SpoolDevice() override;

    std::size_t read(void* buffer, std::size_t size) override;
    std::size_t write(const void* data, std::size_t size) override;
    void flush() override;
    std::size_t blockSize() const override;
    std::int64_t tell() const override;
    std::int64_t seek(std::int64_t offset, SeekReference origin) override;
    void truncate() override;

    bool isBuffer() const;
    bool isFile() const;
    bool isExternal() const;
    // The backing device; an IoException when it is of the other kind.
    base::SharedPtr<Buffer> buffer() const;
    base::SharedPtr<DiskFile> file() const;

private:
    // Copies the memory into a new temporary file, which becomes the
    // backing device at the current position.
    void moveToFile();

    const SpoolerConfig* m_config;
    base::SharedPtr<SeekableDevice> m_device;
    Path m_path;
    SpoolBacking m_state;
};

} // namespace io
} // namespace tamrix
