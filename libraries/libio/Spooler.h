// Makes spool devices with one set of settings: over a new memory buffer,
// or over a caller's buffer or disk file (shared, or not owned and kept
// alive by the caller). The spooler must outlive every device it made.
// A process that ends without releasing a moved spool (killed, crashed)
// leaves its file behind; removeLeftovers takes such files away again.
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/SpoolerConfig.h"

#include <cstddef>
#include <functional>

namespace tamrix {
namespace io {

class Buffer;
class DiskFile;
class Filesystem;
class IoException;
class Path;
class SpoolDevice;

class Spooler {
public:
    explicit Spooler(const SpoolerConfig& config);
    ~Spooler();

    base::SharedPtr<SpoolDevice> spool();
    base::SharedPtr<SpoolDevice> spool(const base::SharedPtr<Buffer>& buffer);
    base::SharedPtr<SpoolDevice> spool(Buffer& buffer);
    base::SharedPtr<SpoolDevice> spool(const base::SharedPtr<DiskFile>& file);
    base::SharedPtr<SpoolDevice> spool(DiskFile& file);

    const SpoolerConfig& config() const { return m_config; }

    // Told of a leftover that could not be removed, with the failure.
    using LeftoverKept = std::function<void(const Path& path, const IoException& failure)>;

    // Removes the regular files of the spool directory whose names a spool
    // file of these settings could have (the file prefix and 8 letters or
    // digits) and returns how many it removed. With an empty prefix no name
    // is recognisably a spool's, and nothing is removed. Only for when no
    // spool file of these settings is alive, in this process or another.
    // A file that cannot be removed is handed to kept and the others are
    // still removed; a directory that cannot be listed throws the
    // IoException of the call. The file system is the disk's but for tests.
    std::size_t removeLeftovers(const LeftoverKept& kept) const;
    std::size_t removeLeftovers(const LeftoverKept& kept, Filesystem& filesystem) const;

private:
    SpoolerConfig m_config;
};

} // namespace io
} // namespace tamrix
