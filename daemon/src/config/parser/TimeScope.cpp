/*
 * Reads a time window as two times of day separated by white space. Both are parsed into locals
 * and copied to the targets only after the whole value succeeded, so a failure leaves the targets
 * unchanged.
 */
#include "config/parser/TimeScope.h"

#include "config/parser/TimeHourMinute.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void time_scope::parse(io::InputStream& stream) const
{
    base::TimeOfDay start(0, 0);
    base::TimeOfDay end(0, 0);
    stream >> time_hour_minute(start) >> io::input_shims::commit(tamrix::config::input_shims::ws)
           >> time_hour_minute(end);
    m_start = start;
    m_end = end;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
