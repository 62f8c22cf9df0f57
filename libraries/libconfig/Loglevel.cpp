/*
 * Reads a run of letters and maps it with log::toLevel. Two failures, no letters at all and a word
 * that toLevel refuses with InvalidArgumentException, both end as the same MatchFailed "log
 * level".
 */
#include "libconfig/Loglevel.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libdebug/Exception.h"
#include <string>

namespace tamrix {
namespace config {
namespace input_shims {

void loglevel::parse(io::InputStream& stream) const
{
    std::string word;
    try {
        stream >> io::input_shims::sequence_of(word, "A-Za-z", 1, io::UNBOUNDED);
        // The target changes only when the word maps to a level.
        m_target = log::toLevel(word);
    } catch (const io::MatchFailed&) {
        throw io::MatchFailed("log level", __FILE__, __LINE__);
    } catch (const debug::InvalidArgumentException&) {
        throw io::MatchFailed("log level", __FILE__, __LINE__);
    }
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
