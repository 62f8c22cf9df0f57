// A host name: domain labels separated by single dots, no dot at either
// end, stored as written into the cleared target. A label missing at the
// start or after a dot is MatchFailed "host".
#pragma once

#include "libio/InputShim.h"
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class hostname : public io::input_shim {
public:
    explicit hostname(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
