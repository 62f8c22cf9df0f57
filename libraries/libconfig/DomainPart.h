// A domain label: one or more of "-A-Za-z0-9", neither beginning nor
// ending with "-", stored as written once read. No character is MatchFailed
// "Sequence", a hyphen at either end MatchFailed "domain part".
#pragma once

#include "libio/InputShim.h"
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class domain_part : public io::input_shim {
public:
    explicit domain_part(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
