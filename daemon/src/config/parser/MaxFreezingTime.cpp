/*
 * Reads one or two unsigned second counts into two timeouts, and writes both only after the reads
 * succeed.
 */
#include "config/parser/MaxFreezingTime.h"

#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void max_freezing_time::parse(io::InputStream& stream) const
{
    namespace is = io::input_shims;
    unsigned int first = 0;
    unsigned int second = 0;
    stream >> is::commit(is::integer<unsigned int>(first));
    // The second number is optional, and a missing one leaves it at 0. "600" gives 600 and 0, and
    // "600 1200" gives 600 and 1200.
    io::tryparse(stream, is::sequential(tamrix::config::input_shims::ws, is::integer<unsigned int>(second)));
    m_first = base::Timeout(first);
    m_second = base::Timeout(second);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
