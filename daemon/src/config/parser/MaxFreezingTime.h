// The freezing limits: an unsigned decimal number of seconds, optionally
// white space and a second one; the second target becomes 0 when only one
// number is given. Both are stored only when the value was read.
// Committed: no number is ParseFailed "Number expected", one too large
// for 32 bits "Number overflow".
#pragma once

#include "libbase/Timeout.h"
#include "libio/InputShim.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class max_freezing_time : public io::input_shim {
public:
    max_freezing_time(base::Timeout& first, base::Timeout& second) : m_first(first), m_second(second) {}
    void parse(io::InputStream& stream) const override;

private:
    base::Timeout& m_first;
    base::Timeout& m_second;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
