// A domain name of at least two labels, the last one a top-level domain
// (letters only), stored as written into the cleared target. Failures: those
// of domain_part for the first label, MatchFailed ". expected" without a dot
// after it, MatchFailed "tld type" when the last label is no top-level
// domain (too short, or followed by a digit or hyphen).
#pragma once

#include "libio/InputShim.h"
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

class domain : public io::input_shim {
public:
    explicit domain(std::string& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    std::string& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
