/*
 * Forwards every device call to m_device, whose kind m_state records; only write() looks at the
 * kind. While memory backs the spool, its own or a caller's buffer, a write that would end beyond
 * maxBufferSize first runs moveToFile(). That copies the memory into a temporary file and switches
 * m_device, m_path and m_state only after the copy succeeds. Delete, run by the last owner,
 * releases the backing device and removes the spool's own file.
 */
#include "libio/SpoolDevice.h"

#include "libio/Buffer.h"
#include "libio/Copy.h"
#include "libio/IoException.h"
#include "libio/SpoolerConfig.h"
#include "libio/posix/DiskFile.h"
#include "libio/posix/DiskFilesystem.h"

#include <memory>

namespace tamrix {
namespace io {

namespace {

const OpenMode SPOOL_MODE = OPEN_READ | OPEN_WRITE | OPEN_SEEK;

} // namespace

SpoolDevice::SpoolDevice(const SpoolerConfig& config)
    : SeekableDevice(SPOOL_MODE), m_config(&config),
      m_device(base::make_shared<Buffer>(OPEN_READ | OPEN_WRITE)), m_state(INTERNAL_BUFFER)
{
}

SpoolDevice::SpoolDevice(const base::SharedPtr<Buffer>& buffer, const SpoolerConfig& config)
    : SeekableDevice(SPOOL_MODE), m_config(&config), m_device(buffer), m_state(EXTERNAL_BUFFER)
{
}

SpoolDevice::SpoolDevice(const base::SharedPtr<DiskFile>& file, const SpoolerConfig& config)
    : SeekableDevice(SPOOL_MODE), m_config(&config), m_device(file), m_state(EXTERNAL_FILE)
{
}

SpoolDevice::~SpoolDevice() = default;

void SpoolDevice::Delete::operator()(SpoolDevice* device) const
{
    // owned deletes the spool on every way out, the rethrow included.
    std::unique_ptr<SpoolDevice> owned(device);
    if (device->m_state != INTERNAL_FILE) {
        device->m_device.reset();
        return;
    }
    const Path path = device->m_path;
    try {
        device->m_device.reset();
    } catch (...) {
        // The file goes in any case; the close error is the one to report.
        try {
            DiskFilesystem::instance().unlink(path);
        } catch (...) {
        }
        throw;
    }
    DiskFilesystem::instance().unlink(path);
}

std::size_t SpoolDevice::read(void* buffer, std::size_t size)
{
    return m_device->read(buffer, size);
}

std::size_t SpoolDevice::write(const void* data, std::size_t size)
{
    if (!isFile()) {
        const std::uint64_t position = static_cast<std::uint64_t>(m_device->tell());
        const std::uint64_t limit = m_config->maxBufferSize;
        // Testing size first keeps limit - size from wrapping. Example: with limit 100 at position
        // 90, a 10-byte write stays in memory and an 11-byte write moves the spool. The limit is
        // checked against the position, not the data size, so a write after a seek back counts
        // from that point.
        if (size <= limit && position <= limit - size)
            return m_device->write(data, size);
        moveToFile();
    }
    return m_device->write(data, size);
}

void SpoolDevice::moveToFile()
{
    // A second reference to the memory, used for the copy and for the rollback.
    const base::SharedPtr<SeekableDevice> memory = m_device;
    const std::int64_t position = memory->tell();
    Path path = m_config->spoolDirectory;
    base::SharedPtr<DiskFile> file = DiskFilesystem::instance().openTempfile(
        path, m_config->filePrefix, m_config->filePermissions, false);
    try {
        // The copy reads from the start; the file is then set to the memory's old position, so a
        // write after a seek back lands at the same offset.
        memory->seek(0, FROM_BEGIN);
        copy(*memory, *file);
        // Where the next write goes, as it would have in memory.
        if (file->tell() != position)
            file->seek(position, FROM_BEGIN);
    } catch (...) {
        // Stay in memory as before: nothing written so far is lost, and the
        // next write lands where it would have.
        try {
            memory->seek(position, FROM_BEGIN);
        } catch (...) {
        }
        {
            // The file is released inside this block, before its path is unlinked.
            base::SharedPtr<DiskFile> dropped;
            dropped.swap(file);
        }
        try {
            DiskFilesystem::instance().unlink(path);
        } catch (...) {
        }
        throw;
    }
    // The spool switches only here, so a failure above leaves all three members as they were.
    m_device = file;
    m_path = path;
    m_state = INTERNAL_FILE;
}

void SpoolDevice::flush()
{
    m_device->flush();
}

std::size_t SpoolDevice::blockSize() const
{
    return m_device->blockSize();
}

std::int64_t SpoolDevice::tell() const
{
    return m_device->tell();
}

std::int64_t SpoolDevice::seek(std::int64_t offset, SeekReference origin)
{
    return m_device->seek(offset, origin);
}

void SpoolDevice::truncate()
{
    m_device->truncate();
}

bool SpoolDevice::isBuffer() const
{
    return m_state == INTERNAL_BUFFER || m_state == EXTERNAL_BUFFER;
}

bool SpoolDevice::isFile() const
{
    return m_state == INTERNAL_FILE || m_state == EXTERNAL_FILE;
}

bool SpoolDevice::isExternal() const
{
    return m_state == EXTERNAL_BUFFER || m_state == EXTERNAL_FILE;
}

base::SharedPtr<Buffer> SpoolDevice::buffer() const
{
    if (!isBuffer())
        throw IoException("underlying device is not a memory buffer", __FILE__, __LINE__);
    // The state check above makes the static cast match the kind of device stored at construction
    // or by moveToFile().
    return base::static_pointer_cast<Buffer>(m_device);
}

base::SharedPtr<DiskFile> SpoolDevice::file() const
{
    if (!isFile())
        throw IoException("underlying device is not a disk file", __FILE__, __LINE__);
    return base::static_pointer_cast<DiskFile>(m_device);
}

} // namespace io
} // namespace tamrix
