/*
 * Collects a run of ASCII letters of either case into the cleared target string and rejects runs
 * shorter than two letters.
 */
#include "libconfig/TopLevelDomain.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

void top_level_domain::parse(io::InputStream& stream) const
{
    m_target.clear();
    for (int c = stream.peek(); (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); c = stream.peek())
        m_target += static_cast<char>(stream.get());
    // Letters already read stay consumed, and stay in the target, when a run of one letter or none
    // fails.
    if (m_target.size() < 2)
        throw io::MatchFailed("tld type", __FILE__, __LINE__);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
