/*
 * Starts from the full range, replaces only the bounds that are written, then puts them in order.
 * So "error-debug" and "debug-error" give the same range, and "-" alone keeps the full range.
 */
#include "libconfig/Logrange.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/Loglevel.h"
#include <utility>

namespace tamrix {
namespace config {
namespace input_shims {

void logrange::parse(io::InputStream& stream) const
{
    log::Range range = log::Range::ALL;
    if (stream.peek() != '-')
        stream >> loglevel(range.from);
    if (stream.peek() == '-') {
        stream.get();
        // The upper level is optional, so "warning-" keeps the top bound.
        stream >> io::input_shims::optional(loglevel(range.to));
    }
    if (range.to < range.from)
        std::swap(range.from, range.to);
    m_target = range;
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
