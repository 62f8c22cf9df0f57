// A scan-feature word ("spam", "virus", "outbreak", "freezing", "hvs", any
// case) into a sorvane::policy::Feature. Any other word is MatchFailed "'spam',
// 'virus', 'outbreak', 'hvs' or 'freezing' expected".
#pragma once

#include "libio/InputShim.h"
#include "policy/Feature.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class feature_category : public io::input_shim {
public:
    explicit feature_category(sorvane::policy::Feature& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    sorvane::policy::Feature& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
