#include "libio/Spooler.h"

#include "libio/Buffer.h"
#include "libio/SpoolDevice.h"
#include "libio/posix/DiskFile.h"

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
    return adopt(new SpoolDevice(m_config));
}

base::SharedPtr<SpoolDevice> Spooler::spool(const base::SharedPtr<Buffer>& buffer)
{
    return adopt(new SpoolDevice(buffer, m_config));
}

base::SharedPtr<SpoolDevice> Spooler::spool(Buffer& buffer)
{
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

} // namespace io
} // namespace tamrix
