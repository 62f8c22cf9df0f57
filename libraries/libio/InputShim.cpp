/*
 * Runs shims over streams and over in-memory text, and reads single bytes and words. peek and
 * tryparse wrap a parse in a RewindGuard, so that a MatchFailed can send the stream back to where
 * the parse began.
 */
#include "libio/InputShim.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/MemoryDevice.h"
#include "libio/RewindGuard.h"

namespace tamrix {
namespace io {

input_shim::~input_shim() = default;

bool peek(InputStream& stream, const input_shim& shim)
{
    RewindGuard guard(stream);
    bool matched = true;
    try {
        shim.parse(stream);
    } catch (const MatchFailed&) {
        matched = false;
    }
    // peek restores even after a match, so it never consumes input.
    guard.restore();
    return matched;
}

bool tryparse(InputStream& stream, const input_shim& shim)
{
    RewindGuard guard(stream);
    try {
        shim.parse(stream);
    } catch (const MatchFailed&) {
        guard.restore();
        return false;
    }
    // Unlike peek, this keeps what the shim consumed.
    guard.setPosition(stream.tell());
    return true;
}

std::uint64_t parse(const std::string& text, const input_shim& shim)
{
    MemoryDevice device(text);
    InputStream stream(device);
    shim.parse(stream);
    return static_cast<std::uint64_t>(stream.tell());
}

InputStream& operator>>(InputStream& stream, char& c)
{
    const int next = stream.get();
    if (next < 0)
        throw MatchFailed("Character", __FILE__, __LINE__);
    c = static_cast<char>(next);
    return stream;
}

InputStream& operator>>(InputStream& stream, std::string& word)
{
    input_shims::skip_ws.parse(stream);
    // With a minimum of 1, input that ends after the white space, or holds nothing at all, is a
    // MatchFailed "Sequence".
    input_shims::sequence_not_of(word, "\t\n\r ", 1, UNBOUNDED).parse(stream);
    return stream;
}

} // namespace io
} // namespace tamrix
