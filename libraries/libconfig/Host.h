// An ip_address of an allowed version (stored in its canonical text, without
// brackets) or else a hostname (stored as written), into the cleared target.
// Neither is MatchFailed "IP address or host name".
#pragma once

#include "libio/InputShim.h"
#include "libconfig/IpAddress.h"
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class host : public io::input_shim {
public:
    host(std::string& target, const IpVersions& versions) : m_target(target), m_versions(versions) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
    IpVersions m_versions;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
