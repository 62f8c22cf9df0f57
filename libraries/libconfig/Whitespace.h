// One or more blanks or tabs; none is MatchFailed "whitespace". `ws` is the
// shared instance every section grammar uses.
#pragma once

#include "libio/InputShim.h"

namespace tamrix {
namespace config {
namespace input_shims {

class whitespace : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

extern const whitespace ws;

} // namespace input_shims
} // namespace config
} // namespace tamrix
