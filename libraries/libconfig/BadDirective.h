// The last alternative of a top-level grammar: never matches. A word of
// "-A-Za-z0-9</>" at the read position gives ParseFailed "bad directive
// `<word>'", no such word the hard "directive expected". The shared
// instance is `processing_error`.
#pragma once

#include "libio/InputShim.h"

namespace tamrix {
namespace config {
namespace input_shims {

class bad_directive : public io::input_shim {
public:
    void parse(io::InputStream& stream) const override;
};

extern const bad_directive processing_error;

} // namespace input_shims
} // namespace config
} // namespace tamrix
