// A TLS requirement word (any case): "optional", "enforced", or "verified"
// optionally followed by white space and a quoted parameter. The mode (and,
// for "verified" with a parameter, the parameter) is stored only when the
// whole value was read; without a parameter the target keeps its own.
// Failures: a committed "Sequence expected" when no letter is there,
// MatchFailed "'optional', 'enforced' or 'verified' expected" for another
// word, and those of a quoted parameter that was opened but is bad.
#pragma once

#include "common/Encryption.h"
#include "libio/InputShim.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class encryption_mode : public io::input_shim {
public:
    explicit encryption_mode(common::Encryption& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    common::Encryption& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
