/*
 * Reads labels separated by dots into a host name.
 */
#include "libconfig/Hostname.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/DomainPart.h"

namespace tamrix {
namespace config {
namespace input_shims {

void hostname::parse(io::InputStream& stream) const
{
    m_target.clear();
    std::string label;
    for (;;) {
        try {
            stream >> domain_part(label);
        } catch (const io::MatchFailed&) {
            throw io::MatchFailed("host", __FILE__, __LINE__);
        }
        m_target += label;
        // Stops at the first label with no dot after it, so "a.b c" yields "a.b". "a." fails
        // because no label follows the dot.
        if (stream.peek() != '.')
            return;
        stream.get();
        m_target += '.';
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
