/*
 * Ends a grammar's alternatives with an error: parse reads the word at the read position only to
 * quote it in the message, and never returns normally.
 */
#include "libconfig/BadDirective.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

const bad_directive processing_error;

void bad_directive::parse(io::InputStream& stream) const
{
    std::string word;
    try {
        stream >> io::input_shims::sequence_of(word, "-A-Za-z0-9</>", 1, io::UNBOUNDED);
    } catch (const io::MatchFailed&) {
        throw io::ParseFailed("directive expected", __FILE__, __LINE__);
    }
    // Reached only after a word was read, so parse always throws.
    throw io::ParseFailed("bad directive `" + word + "'", __FILE__, __LINE__);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
