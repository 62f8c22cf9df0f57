/*
 * Reads a keyword one character at a time, peeking before each get so the first non-keyword
 * character stays in the stream, and folds it to lower case so callers compare against lower-case
 * words.
 */
#include "libconfig/Keyword.h"

#include "libbase/Ascii.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

bool keyword::isKeywordChar(int c)
{
    return base::ascii::isAlnum(c) || c == '-' || c == '/' || c == '<' || c == '>';
}

void keyword::parse(io::InputStream& stream) const
{
    m_target.clear();
    for (int c = stream.peek(); isKeywordChar(c); c = stream.peek()) {
        stream.get();
        m_target += base::ascii::toLower(static_cast<char>(c));
    }
    // An empty result means nothing was consumed, so the soft MatchFailed lets the caller try
    // another reading.
    if (m_target.empty())
        throw io::MatchFailed("keyword", __FILE__, __LINE__);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
