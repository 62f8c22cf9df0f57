/*
 * Holds the argument parsers for the logging options. Each reads a log range into its sink's
 * settings; the syslog and file parsers then take a tail after a colon verbatim.
 */
#include "libconfig/options/LogOptionShims.h"

#include "libconfig/Logrange.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <string>

namespace tamrix {
namespace config {
namespace options {

namespace {

// The rest of the argument text.
std::string rest(io::InputStream& stream)
{
    std::string text;
    // Reads up to the end of input (-1), so the tail may contain colons and blanks.
    for (int c = stream.get(); c != -1; c = stream.get())
        text += static_cast<char>(c);
    return text;
}

} // namespace

void errorlog_option::parse(io::InputStream& stream) const
{
    stream >> input_shims::logrange(m_target.range);
}

void consolelog_option::parse(io::InputStream& stream) const
{
    stream >> input_shims::logrange(m_target.range);
    // The console sink is a file sink whose path is set to /dev/console once the range has parsed.
    m_target.path = "/dev/console";
}

void systemlog_option::parse(io::InputStream& stream) const
{
    stream >> input_shims::logrange(m_target.range);
    if (stream.peek() == ':') {
        stream.get();
        // Without a colon the facility already in the target is kept.
        m_target.facility = log::toSyslogFacility(rest(stream));
    }
}

void filelog_option::parse(io::InputStream& stream) const
{
    // The colon is required for a file sink; an empty rest gives an empty path.
    stream >> input_shims::logrange(m_target.range) >> io::input_shims::literal(":");
    m_target.path = rest(stream);
}

} // namespace options
} // namespace config
} // namespace tamrix
