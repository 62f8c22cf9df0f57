// A quoted_string whose text names a path, into the cleared target; a text
// that is no valid path is MatchFailed "quoted path". The failures of
// quoted_string pass through.
#pragma once

#include "libio/InputShim.h"
#include "libio/Path.h"

namespace tamrix {
namespace config {
namespace input_shims {

class quoted_path : public io::input_shim {
public:
    explicit quoted_path(io::Path& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    io::Path& m_target;
};

} // namespace input_shims
} // namespace config
} // namespace tamrix
