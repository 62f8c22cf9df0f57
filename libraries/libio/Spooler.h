// Makes spool devices with one set of settings: over a new memory buffer,
// or over a caller's buffer or disk file (shared, or not owned and kept
// alive by the caller). The spooler must outlive every device it made.
#pragma once

#include "libbase/SharedPtr.h"
#include "libio/SpoolerConfig.h"

namespace tamrix {
namespace io {

class Buffer;
class DiskFile;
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

private:
    SpoolerConfig m_config;
};

} // namespace io
} // namespace tamrix
