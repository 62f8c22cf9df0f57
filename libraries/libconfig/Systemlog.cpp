/*
 * Parses a syslog sink's value as a log range, blanks and a facility, writing the range and the
 * facility straight into the target's fields.
 */
#include "libconfig/Systemlog.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/Committed.h"
#include "libconfig/Logrange.h"
#include "libconfig/SyslogFacility.h"
#include "libconfig/Whitespace.h"

namespace tamrix {
namespace config {
namespace input_shims {

void systemlog::parse(io::InputStream& stream) const
{
    // The shims run left to right, so the range is written before the blanks and the facility are
    // tried.
    committed([&] { stream >> logrange(m_target.range) >> ws >> syslog_facility(m_target.facility); });
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
