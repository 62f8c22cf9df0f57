/*
 * Reads one unit letter, or "ms", and stores its length in milliseconds, the factor timeout
 * multiplies its count by.
 */
#include "libconfig/TimeunitMs.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

void timeunit_ms::parse(io::InputStream& stream) const
{
    m_target = 0;
    switch (stream.peek()) {
    case 'm':
        // The "m" is consumed so the next character can be inspected: "ms" gives 1, a lone "m"
        // gives 60000. The early return skips the shared get below.
        stream.get();
        if (stream.peek() == 's') {
            stream.get();
            m_target = 1;
        } else {
            m_target = 60000;
        }
        return;
    case 's':
        m_target = 1000;
        break;
    case 'h':
        m_target = 3600000;
        break;
    case 'd':
        m_target = 86400000;
        break;
    default:
        throw io::MatchFailed("ms, s, m, h or d", __FILE__, __LINE__);
    }
    // Single-letter units are consumed only here, after the factor has been chosen.
    stream.get();
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
