/*
 * Reads a host followed by an optional port.
 */
#include "libconfig/HostPort.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/Host.h"
#include "libconfig/IpPort.h"

namespace tamrix {
namespace config {
namespace input_shims {

void host_port::parse(io::InputStream& stream) const
{
    // Reset first so that a value without ":port" leaves 0 behind.
    m_port = 0;
    stream >> host(m_host, m_versions);
    ip_port::readPort(stream, m_port);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
