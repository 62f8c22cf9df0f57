// A time of day, hours ":" minutes, one or more digits each, committed.
// Failures: ParseFailed "numeric overflow" for a number above 255,
// "time_hour_minute" for hours above 23 or minutes above 59, and the
// committed mismatches of the digits and the colon.
#pragma once

#include "libbase/TimeOfDay.h"
#include "libio/InputShim.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

class time_hour_minute : public io::input_shim {
public:
    explicit time_hour_minute(base::TimeOfDay& target) : m_target(target) {}
    void parse(io::InputStream& stream) const override;

private:
    base::TimeOfDay& m_target;
};

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
