// The outcome of trying one classification-database server: the server as
// configured, the priority it was listed under and whether it answered a
// ping. Plain value; nothing fails.
#pragma once

#include "libnet/HostPort.h"

#include <cstdint>

namespace tamrix {
namespace util {

class SvdbCheckResult {
public:
    SvdbCheckResult(const net::HostPort& server, std::uint32_t priority, bool ok)
        : m_server(server), m_priority(priority), m_ok(ok)
    {
    }

    const net::HostPort& server() const { return m_server; }
    std::uint32_t priority() const { return m_priority; }
    bool isOk() const { return m_ok; }

private:
    net::HostPort m_server;
    std::uint32_t m_priority;
    bool m_ok;
};

} // namespace util
} // namespace tamrix
