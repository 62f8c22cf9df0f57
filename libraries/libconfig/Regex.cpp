/*
 * Reads a slash-delimited pattern and compiles it into the target; only an escaped slash is
 * unescaped, and every other backslash pair reaches the regex library unchanged.
 */
#include "libconfig/Regex.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

void regex::parse(io::InputStream& stream) const
{
    const io::input_shims::literal slash("/");
    stream >> slash;
    std::string pattern;
    for (int c = stream.peek(); c != -1 && c != '/'; c = stream.peek()) {
        // Control bytes below 0x20 and the byte 0xFF are refused.
        if (c < 0x20 || c > 0xFE)
            throw io::MatchFailed("regular expression", __FILE__, __LINE__);
        stream.get();
        if (c == '\\') {
            const int next = stream.get();
            if (next == -1)
                throw io::ParseFailed("Premature EOF", __FILE__, __LINE__);
            // So "a\\/b" gives "a/b" while "\\d" stays "\\d".
            if (next != '/')
                pattern += '\\';
            pattern += static_cast<char>(next);
        } else {
            pattern += static_cast<char>(c);
        }
    }
    stream >> slash;
    m_target = base::Regex(pattern);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
