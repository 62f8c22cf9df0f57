// A top-level domain: two or more ASCII letters into the cleared target;
// fewer are MatchFailed "tld type".
#pragma once

#include "libio/InputShim.h"
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class top_level_domain : public io::input_shim {
public:
    explicit top_level_domain(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
