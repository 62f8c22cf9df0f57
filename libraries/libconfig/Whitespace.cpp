/*
 * Defines the shared blank-matching shim ws, which consumes spaces and tabs and requires at least
 * one.
 */
#include "libconfig/Whitespace.h"

#include "libio/InputStream.h"
#include "libio/IoException.h"

namespace tamrix {
namespace config {
namespace input_shims {

const whitespace ws;

void whitespace::parse(io::InputStream& stream) const
{
    bool any = false;
    for (int c = stream.peek(); c == ' ' || c == '\t'; c = stream.peek()) {
        stream.get();
        any = true;
    }
    // Blanks are mandatory, so where they may be absent grammars wrap ws in an optional shim, as
    // the setup block does.
    if (!any)
        throw io::MatchFailed("whitespace", __FILE__, __LINE__);
}

} // namespace input_shims
} // namespace config
} // namespace tamrix
