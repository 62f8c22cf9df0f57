/*
 * Creates each spool device with new and hands it to adopt(), which wraps it in a SharedPtr whose
 * destructor runs SpoolDevice::Delete, so the last owner removes a spool's own file. Every device
 * keeps a pointer to m_config. removeLeftovers() lists the spool directory and unlinks the regular
 * files whose names fit the prefix as temporary names, counting each success.
 */
#include "libio/Spooler.h"

#include "libio/Buffer.h"
#include "libio/Directory.h"
#include "libio/IoException.h"
#include "libio/Path.h"
#include "libio/SpoolDevice.h"
#include "libio/Stat.h"
#include "libio/posix/DiskFile.h"
#include "libio/posix/DiskFilesystem.h"

namespace tamrix {
namespace io {

namespace {

base::SharedPtr<SpoolDevice> adopt(SpoolDevice* device)
{
    return base::SharedPtr<SpoolDevice>(
        device, base::make_counter_from_dtor(base::make_destructor(device, SpoolDevice::Delete())));
}

} // namespace

Spooler::Spooler(const SpoolerConfig& config) : m_config(config) {}

Spooler::~Spooler() = default;

base::SharedPtr<SpoolDevice> Spooler::spool()
{
    // The device points at the spooler's own copy of the settings, which is why the spooler must
    // outlive it.
    return adopt(new SpoolDevice(m_config));
}

base::SharedPtr<SpoolDevice> Spooler::spool(const base::SharedPtr<Buffer>& buffer)
{
    return adopt(new SpoolDevice(buffer, m_config));
}

base::SharedPtr<SpoolDevice> Spooler::spool(Buffer& buffer)
{
    // fake_shared wraps a buffer that the caller keeps alive, so the spool never owns it.
    return spool(base::fake_shared(buffer));
}

base::SharedPtr<SpoolDevice> Spooler::spool(const base::SharedPtr<DiskFile>& file)
{
    return adopt(new SpoolDevice(file, m_config));
}

base::SharedPtr<SpoolDevice> Spooler::spool(DiskFile& file)
{
    return spool(base::fake_shared(file));
}

std::size_t Spooler::removeLeftovers(const LeftoverKept& kept) const
{
    return removeLeftovers(kept, DiskFilesystem::instance());
}

std::size_t Spooler::removeLeftovers(const LeftoverKept& kept, Filesystem& filesystem) const
{
    // Returns before listing, so an empty prefix never opens the directory.
    if (m_config.filePrefix.empty())
        return 0;
    std::size_t removed = 0;
    const base::SharedPtr<Directory> directory = filesystem.openDir(m_config.spoolDirectory);
    for (std::string name; directory->next(name);) {
        if (!Filesystem::isTempName(name, m_config.filePrefix))
            continue;
        Path path(m_config.spoolDirectory);
        path.down(name);
        Stat status;
        // Links are not followed: what one names is not the spool's.
        if (!filesystem.stat(path, status, false) || status.type != TYPE_FILE)
            continue;
        try {
            filesystem.unlink(path);
            ++removed;
        } catch (const IoException& e) {
            // One file that stays must not keep the others.
            if (e.errorcode() != IO_ERROR_NOT_FOUND)
                kept(path, e);
        }
    }
    return removed;
}

} // namespace io
} // namespace tamrix
