/*
 * Reads a host_port and then an optional "prio <n>" suffix; readPriority() rewinds to where the
 * suffix began when any part of it mismatches, so only a complete suffix is consumed.
 */
#include "libconfig/PriorityServer.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/HostPort.h"
#include "libconfig/Whitespace.h"

namespace tamrix {
namespace config {
namespace input_shims {

void priority_server::readPriority(io::InputStream& stream, std::uint32_t& priority)
{
    namespace shims = io::input_shims;
    const std::int64_t start = stream.tell();
    unsigned int value = 0;
    try {
        stream >> ws >> shims::caseliteral("prio") >> ws >> shims::integer<unsigned int>(value, 10);
    } catch (const io::MatchFailed&) {
        // Only MatchFailed is caught; the overflow ParseFailed passes through.
        stream.rewind(start);
        return;
    }
    priority = value;
}

void priority_server::parse(io::InputStream& stream) const
{
    // Reset first, so a line without a suffix yields priority 0.
    m_priority = 0;
    stream >> host_port(m_host, m_port, BOTH_IP_VERSIONS);
    readPriority(stream, m_priority);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
