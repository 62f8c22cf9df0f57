// A BATV policy word, "optional" or "enforced" (any case); the target is
// set to enforced first. Any other word is MatchFailed "'optional' or
// 'enforced' expected".
#pragma once

#include "libio/InputShim.h"
#include "policy/BatvPolicy.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class batv_policy : public io::input_shim {
public:
    explicit batv_policy(sorvane::policy::BatvPolicy& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    sorvane::policy::BatvPolicy& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
