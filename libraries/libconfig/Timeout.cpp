/*
 * Reads a decimal count with an optional unit and converts it to seconds as a double, scaling the
 * count by the unit's length in milliseconds.
 */
#include "libconfig/Timeout.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libconfig/TimeunitMs.h"
#include <cstdint>

namespace tamrix {
namespace config {
namespace input_shims {

void timeout::parse(io::InputStream& stream) const
{
    // Reset first so that a failed read leaves 0.
    m_target = 0;
    unsigned int number = 0;
    stream >> io::input_shims::integer<unsigned int>(number, 10);
    std::uint32_t factor = m_milliseconds ? 1 : 1000;
    const int c = stream.peek();
    // Only a letter starts a unit; anything else, a blank say, ends the value with the default
    // factor.
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
        try {
            stream >> timeunit_ms(factor);
        } catch (const io::MatchFailed&) {
            throw io::ParseFailed(m_milliseconds ? "timeout (ms) expected" : "timeout expected", __FILE__,
                                  __LINE__);
        }
    }
    // The product is formed in 64 bits so that 32-bit counts cannot overflow: "90m" gives 90 *
    // 60000 = 5400000 ms, which is 5400.0 seconds.
    m_target = static_cast<double>(static_cast<std::uint64_t>(number) * factor) / 1000.0;
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
