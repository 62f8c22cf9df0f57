// A server of a server list: host name or address text, TCP port and
// priority. Ordered by priority (smaller first), then host as a byte
// string, then port. Its text form HOST:PORT[@PRIORITY] is read by
// HostPortPriorityOption. Plain value; nothing fails.
#pragma once

#include <cstdint>
#include <string>

namespace tamrix {
namespace util {

class HostPortPriority {
public:
    HostPortPriority() : m_port(0), m_priority(0) {}
    HostPortPriority(const std::string& host, std::uint16_t port, std::uint16_t priority)
        : m_host(host), m_port(port), m_priority(priority)
    {
    }

    const std::string& host() const { return m_host; }
    std::uint16_t port() const { return m_port; }
    std::uint16_t priority() const { return m_priority; }
    void setHost(const std::string& host) { m_host = host; }
    void setPort(std::uint16_t port) { m_port = port; }
    void setPriority(std::uint16_t priority) { m_priority = priority; }

private:
    std::string m_host;
    std::uint16_t m_port;
    std::uint16_t m_priority;
};

bool operator<(const HostPortPriority& a, const HostPortPriority& b);

} // namespace util
} // namespace tamrix
