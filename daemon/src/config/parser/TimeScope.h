// A time window: two times of day separated by white space, committed; both
// targets are stored only when the whole value was read, in the order
// written (the end may lie before the start). Failures: those of
// time_hour_minute and a committed "whitespace expected".
#pragma once

#include "libbase/TimeOfDay.h"
#include "libio/InputShim.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class time_scope : public io::input_shim {
public:
    time_scope(base::TimeOfDay& start, base::TimeOfDay& end) : m_start(start), m_end(end) {}
    void parse(io::InputStream& stream) const override;

private:
    base::TimeOfDay& m_start;
    base::TimeOfDay& m_end;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
