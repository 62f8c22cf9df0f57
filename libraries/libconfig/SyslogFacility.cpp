/*
 * Reads one alphanumeric word and stores the syslog facility it names into the target. A missing
 * word and a name log::toSyslogFacility rejects become MatchFailed, each with its own text.
 */
#include "libconfig/SyslogFacility.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libdebug/Exception.h"
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

void syslog_facility::parse(io::InputStream& stream) const
{
    std::string word;
    try {
        stream >> io::input_shims::sequence_of(word, "A-Za-z0-9", 1, io::UNBOUNDED);
    } catch (const io::MatchFailed&) {
        throw io::MatchFailed("syslog facility", __FILE__, __LINE__);
    }
    try {
        // Only the converter's InvalidArgumentException is turned into a mismatch, and m_target is
        // not assigned when it throws.
        m_target = log::toSyslogFacility(word);
    } catch (const debug::InvalidArgumentException&) {
        throw io::MatchFailed("log facility", __FILE__, __LINE__);
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
