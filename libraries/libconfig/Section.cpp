#include "libconfig/Section.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <algorithm>

namespace tamrix {
namespace config {
namespace input_shims {

void section::parse(io::InputStream& stream) const
{
    m_target.clear();
    if (stream.peek() != '<')
        throw io::MatchFailed("section", __FILE__, __LINE__);
    stream.get();
    stream >> io::input_shims::sequence_of(m_target, "-A-Za-z0-9", 1, io::UNBOUNDED);
    std::transform(m_target.begin(), m_target.end(), m_target.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; });
    if (stream.peek() != '>')
        throw io::ParseFailed("illegal section name", __FILE__, __LINE__);
    stream.get();
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
