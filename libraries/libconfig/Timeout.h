// A time-out in seconds: a 32-bit decimal number and, directly after it, an
// optional timeunit_ms unit; without a unit the number counts seconds
// (`timeout`) or milliseconds (`timeout_ms`). Reset to 0 first. Failures:
// MatchFailed "Number" without a digit; the hard ParseFailed "Number
// overflow", and "timeout expected" ("timeout (ms) expected") for a letter
// that starts no unit.
#pragma once

#include "libio/InputShim.h"

namespace tamrix {
namespace config {
namespace input_shims {

class timeout : public io::input_shim {
public:
    explicit timeout(double& target) : m_target(target), m_milliseconds(false) {}
    void parse(io::InputStream& stream) const override;

protected:
    timeout(double& target, bool milliseconds) : m_target(target), m_milliseconds(milliseconds) {}

private:
    double& m_target;
    bool m_milliseconds;
};

class timeout_ms : public timeout {
public:
    explicit timeout_ms(double& target) : timeout(target, true) {}
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
