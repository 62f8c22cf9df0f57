// An open file descriptor as a seekable file device: one system call per
// operation (no retry on interruption, a short write is not an error), an
// exclusive advisory record lock over the whole file, and the status.
// Failures are IoExceptions named after the system call. Destroying the
// object does not close the descriptor: that is the destroy policy of the
// shared pointer it was handed out in.
#pragma once

#include "libio/File.h"

namespace tamrix {
namespace io {

class DiskFile : public File {
public:
    DiskFile(int fd, const OpenMode& mode);
    ~DiskFile() override;

    std::size_t read(void* buffer, std::size_t size) override;
    std::size_t write(const void* data, std::size_t size) override;
    // Nothing is buffered in the process.
    void flush() override;
    // The file system's preferred size, at most 16384.
    std::size_t blockSize() const override;
    std::int64_t tell() const override;
    std::int64_t seek(std::int64_t offset, SeekReference origin) override;
    // Cuts the file at the current position.
    void truncate() override;
    void sync() override;
    void fstat(Stat& stat) override;

    int handle() const { return m_fd; }
    // Waits until the lock is granted. The lock belongs to the process and
    // ends when it closes any descriptor of the file.
    void lock();
    void unlock();

private:
    int m_fd;
};

} // namespace io
} // namespace tamrix
