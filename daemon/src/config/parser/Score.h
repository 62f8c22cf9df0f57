// A DNS-blacklist score: a positive decimal number; the target is reset to
// 0 first. No number fails as the integer reader does (committed); 0 is
// ParseFailed "Score: value larger than 0 (zero)".
#pragma once

#include "libio/InputShim.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class score : public io::input_shim {
public:
    explicit score(unsigned int& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    unsigned int& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
