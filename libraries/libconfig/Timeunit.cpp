/*
 * Reads one lowercase unit letter and stores its length in seconds, refusing "ms" so that
 * milliseconds are never read as minutes.
 */
#include "libconfig/Timeunit.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

void timeunit::parse(io::InputStream& stream) const
{
    m_target = 0;
    std::uint32_t factor = 0;
    switch (stream.peek()) {
    case 's':
        factor = 1;
        break;
    case 'm':
        factor = 60;
        break;
    case 'h':
        factor = 3600;
        break;
    case 'd':
        factor = 86400;
        break;
    default:
        throw io::MatchFailed("s, m, h or d", __FILE__, __LINE__);
    }
    stream.get();
    // An "s" after "m" spells milliseconds, which this shim does not accept; the "m" is already
    // consumed when it fails.
    if (factor == 60 && stream.peek() == 's')
        throw io::MatchFailed("s, m, h or d", __FILE__, __LINE__);
    // Assigned only after both checks, so every failure leaves 0.
    m_target = factor;
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
