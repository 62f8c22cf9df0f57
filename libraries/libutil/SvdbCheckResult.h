// The outcome of trying one classification-database server: the server as
// configured, the priority it was listed under, whether it answered a ping
// and, when it did not, why. Plain value; nothing fails.
#pragma once

#include "libnet/HostPort.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace util {

class SvdbCheckResult {
public:
    SvdbCheckResult(const net::HostPort& server, std::uint32_t priority, bool ok,
                    const std::string& cause = std::string())
        : m_server(server), m_priority(priority), m_ok(ok), m_cause(cause)
    {
    }

    const net::HostPort& server() const { return m_server; }
    std::uint32_t priority() const { return m_priority; }
    bool isOk() const { return m_ok; }
    // Why the server failed (the error that ended the try); empty for a
    // server that answered.
    const std::string& cause() const { return m_cause; }

private:
    net::HostPort m_server;
    std::uint32_t m_priority;
    bool m_ok;
    std::string m_cause;
};

} // namespace util
} // namespace tamrix
