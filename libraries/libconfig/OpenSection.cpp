#include "libconfig/OpenSection.h"

#include "libbase/Ascii.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

open_section::open_section(const std::string& name, unsigned int line)
    : m_name(base::ascii::lowercase(name)), m_line(line)
{
}

std::string open_section::closeTag() const
{
    return "</" + m_name + ">";
}

std::string open_section::opening() const
{
    return "<" + m_name + "> opened at line " + std::to_string(m_line);
}

void open_section::refuseEnd(io::InputStream& stream) const
{
    if (stream.peek() == -1)
        throw io::ParseFailed(opening() + " is not closed", __FILE__, __LINE__);
}

void open_section::refuseClosingTag(const std::string& word) const
{
    // "</name" without its ">" is a typing error of its own.
    const bool tag = word.size() > 3 && word.compare(0, 2, "</") == 0 && word.back() == '>';
    if (tag && word != closeTag())
        throw io::ParseFailed("closing tag `" + word + "' does not match " + opening(), __FILE__, __LINE__);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
