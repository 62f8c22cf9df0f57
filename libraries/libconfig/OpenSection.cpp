/*
 * Builds the error texts of an open block from its lower-cased name and the line of its opening
 * tag. refuseEnd and refuseClosingTag throw ParseFailed only when their case applies, while
 * refuseWord always throws.
 */
#include "libconfig/OpenSection.h"

#include "libbase/Ascii.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <cstddef>

namespace tamrix {
namespace config {
namespace input_shims {

// The name is lowered so that closeTag matches keyword output, which is also lower case.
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

namespace {

// "<x" or "</x" without its ">" is a typing error of its own.
bool isTag(const std::string& word, bool closing)
{
    const std::size_t start = closing ? 2 : 1;
    // A tag needs at least one character between its brackets, so "</>" and "<>" are not tags. An
    // opening tag must also not start with "</".
    return word.size() > start + 1 && word.compare(0, start, closing ? "</" : "<") == 0 && word.back() == '>' &&
           (closing || word[1] != '/');
}

} // namespace

void open_section::refuseClosingTag(const std::string& word) const
{
    if (isTag(word, true) && word != closeTag())
        throw io::ParseFailed("closing tag `" + word + "' does not match " + opening(), __FILE__, __LINE__);
}

void open_section::refuseWord(const std::string& word, const std::string& text, const std::string& quote) const
{
    refuseClosingTag(word);
    // Example: the word "foo" with the text "invalid keyword" gives "invalid keyword `foo'".
    std::string message = text + " " + quote + word + "'";
    if (isTag(word, false))
        message += " inside " + opening();
    throw io::ParseFailed(message, __FILE__, __LINE__);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
