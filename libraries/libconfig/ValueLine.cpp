/*
 * Builds the grammar blanks, value, end of line from shared shims and runs it as one committed
 * read whose errors carry the description.
 */
#include "libconfig/ValueLine.h"

#include "libconfig/EndOfLine.h"
#include "libconfig/Whitespace.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"

namespace tamrix {
namespace config {
namespace input_shims {

void value_line::parse(io::InputStream& stream) const
{
    namespace shims = io::input_shims;
    const shims::sequential value(m_value, eol);
    const shims::sequential line(ws, value);
    // commit makes any mismatch hard; verbose then puts the description in front of the message,
    // for example "Pidfile: ...".
    const shims::commit hard(line);
    stream >> shims::verbose(hard, m_description);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
