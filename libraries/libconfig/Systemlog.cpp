#include "libconfig/Systemlog.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/Logrange.h"
#include "libconfig/SyslogFacility.h"
#include "libconfig/Whitespace.h"

namespace tamrix {
namespace config {
namespace input_shims {

void systemlog::parse(io::InputStream& stream) const
{
    try {
        stream >> logrange(m_target.range) >> ws >> syslog_facility(m_target.facility);
    } catch (const io::MatchFailed& e) {
        throw io::ParseFailed(e.message(), e.file(), e.line());
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
