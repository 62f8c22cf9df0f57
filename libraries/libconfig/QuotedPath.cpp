/*
 * Reads a quoted string and converts it into a Path, so a quoted text that the path library
 * refuses fails like any other mismatch of this grammar.
 */
#include "libconfig/QuotedPath.h"

#include "libconfig/QuotedString.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/PathInvalidParameter.h"

namespace tamrix {
namespace config {
namespace input_shims {

void quoted_path::parse(io::InputStream& stream) const
{
    m_target.clear();
    std::string text;
    stream >> quoted_string(text);
    try {
        m_target = io::Path(text);
    } catch (const io::PathInvalidParameter&) {
        throw io::MatchFailed("quoted path", __FILE__, __LINE__);
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
