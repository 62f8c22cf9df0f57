/*
 * Reads an unsigned integer into a local and stores it only when it is nonzero, so after any
 * failure, zero included, the target holds 0.
 */
#include "config/parser/Score.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace sorvane {
namespace config {
namespace parser {

void score::parse(io::InputStream& stream) const
{
    m_target = 0;
    unsigned int value = 0;
    stream >> io::input_shims::commit(io::input_shims::integer<unsigned int>(value));
    // The zero is refused only after the committed integer shim has consumed it. The error carries
    // this text alone, with no keyword name.
    if (value == 0)
        throw io::ParseFailed("Score: value larger than 0 (zero)", __FILE__, __LINE__);
    m_target = value;
}

} // namespace parser
} // namespace config
} // namespace sorvane
} // namespace tamrix
