// A host, then optionally ":" and a decimal 16-bit port (0 when none); both
// targets are reset first. Failures: those of host; a bad or too large port
// MatchFailed "port number".
#pragma once

#include "libio/InputShim.h"
#include "libconfig/IpAddress.h"
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class host_port : public io::input_shim {
public:
    host_port(std::string& host, unsigned short& port, const IpVersions& versions)
        : m_host(host), m_port(port), m_versions(versions) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_host;
    unsigned short& m_port;
    IpVersions m_versions;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
