/*
 * Reads a run of ASCII letters and returns it lower-cased.
 */
#include "config/parser/Words.h"

#include "libbase/Ascii.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

std::string readLetters(io::InputStream& stream)
{
    std::string word;
    // The minimum of 0 means that no letters is not a failure; the word is then empty and nothing
    // is consumed.
    stream >> io::input_shims::sequence_of(word, "A-Za-z", 0, io::UNBOUNDED);
    return base::ascii::lowercase(word);
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
