// A feature word, white space and a boolean ("spam on"); both targets are
// stored only when all three were read, the flag is reset to false first.
// Any mismatch is ParseFailed "feature".
#pragma once

#include "libio/InputShim.h"
#include "policy/Feature.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class feature : public io::input_shim {
public:
    feature(sorvane::policy::Feature& target, bool& enabled) : m_target(target), m_enabled(enabled) {}
    void parse(io::InputStream& stream) const override;

private:
    sorvane::policy::Feature& m_target;
    bool& m_enabled;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
