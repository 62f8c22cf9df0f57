/*
 * Reads a host as an IP address when it can, and as a host name otherwise.
 */
#include "libconfig/Host.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/Hostname.h"

namespace tamrix {
namespace config {
namespace input_shims {

void host::parse(io::InputStream& stream) const
{
    m_target.clear();
    net::IpAddress address;
    if (io::tryparse(stream, ip_address(address, m_versions))) {
        m_target = address.toString();
        return;
    }
    std::string name;
    try {
        stream >> hostname(name);
    } catch (const io::MatchFailed&) {
        throw io::MatchFailed("IP address or host name", __FILE__, __LINE__);
    }
    m_target = name;
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
