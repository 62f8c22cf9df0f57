/*
 * Reads an on/off value into a referenced bool, either from one digit or from a word of letters
 * compared in lowercase.
 */
#include "libconfig/Boolean.h"

#include "libbase/Ascii.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

void boolean::parse(io::InputStream& stream) const
{
    m_target = false;
    const int c = stream.peek();
    // A digit takes one character only: "10" reads true and leaves "0" in the stream.
    if (c == '0' || c == '1') {
        stream.get();
        m_target = c == '1';
        return;
    }
    std::string word;
    try {
        // The whole run of letters is taken, so "yesno" fails instead of reading "yes".
        stream >> io::input_shims::sequence_of(word, "A-Za-z", 1, io::UNBOUNDED);
    } catch (const io::MatchFailed&) {
        throw io::MatchFailed("boolean", __FILE__, __LINE__);
    }
    word = base::ascii::lowercase(word);
    if (word == "true" || word == "on" || word == "yes")
        m_target = true;
    else if (word != "false" && word != "off" && word != "no")
        throw io::MatchFailed("boolean", __FILE__, __LINE__);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
