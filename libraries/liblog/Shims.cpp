/*
 * Prints each piece of a log line through the stream; message composes the timestamp and level
 * printers, then flushes so the line leaves at once.
 */
#include "liblog/Shims.h"

#include "libbase/DateTime.h"
#include "libio/OutputStream.h"

namespace tamrix {
namespace log {
namespace shims {

void timestamp::print(io::OutputStream& stream) const
{
    stream << m_time.format(m_format);
}

void level::print(io::OutputStream& stream) const
{
    stream << toString(m_level);
}

void message::print(io::OutputStream& stream) const
{
    stream << timestamp(m_time, m_format) << " [" << level(m_level) << "] " << m_text << "\n";
    stream.flush();
}

} // namespace shims
} // namespace log
} // namespace tamrix
