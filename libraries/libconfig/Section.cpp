/*
 * Reads a "<name>" tag, lower-casing the name so tags match in any case.
 */
#include "libconfig/Section.h"

#include "libbase/Ascii.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"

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
    m_target = base::ascii::lowercase(m_target);
    // After "<" and at least one name character the tag counts as a section, so a bad ending such
    // as "<foo bar>" is a hard failure.
    if (stream.peek() != '>')
        throw io::ParseFailed("illegal section name", __FILE__, __LINE__);
    stream.get();
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
