// A configured endpoint: a host name or address text, not validated or
// resolved here, and a port. Plain value; nothing fails. Its text forms
// belong to the grammars that read configuration and options.
#pragma once

#include <string>

namespace tamrix {
namespace net {

class HostPort {
public:
    HostPort() : m_port(0) {}
    HostPort(const std::string& host, unsigned short port) : m_host(host), m_port(port) {}

    const std::string& host() const { return m_host; }
    unsigned short port() const { return m_port; }
    void setHost(const std::string& host) { m_host = host; }
    void setPort(unsigned short port) { m_port = port; }

    void swap(HostPort& other);
    void clear();
    // Equal to a default-built value: a host-less value with a port is not
    // empty.
    bool empty() const { return m_host.empty() && m_port == 0; }

private:
    std::string m_host;
    unsigned short m_port;
};

bool operator==(const HostPort& a, const HostPort& b);
bool operator!=(const HostPort& a, const HostPort& b);
// By host as a byte string, then by port.
bool operator<(const HostPort& a, const HostPort& b);

} // namespace net
} // namespace tamrix
