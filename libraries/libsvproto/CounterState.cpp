/*
 * Writes and reads a CounterState as a self-sized value: a be32 length, then the count and the
 * state.
 */
#include "libsvproto/CounterState.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"

namespace tamrix {
namespace svproto {

void CounterState::dump(io::OutputStream& stream, unsigned int) const
{
    stream << state << " (seen " << count << " times)";
}

void CounterState::serialize(io::OutputStream& stream) const
{
    // The size header is always 8, the length of the two be32 numbers after it, matching size().
    stream << io::output_shims::be<std::uint32_t>(8) << io::output_shims::be<std::uint32_t>(count)
           << io::output_shims::be<std::uint32_t>(state);
}

void CounterState::deserialize(io::InputStream& stream, std::uint64_t)
{
    // Clearing first leaves at 0 any number the header does not cover. With 4 announced, only
    // count is read and state stays 0.
    clear();
    std::uint32_t announced = 0;
    stream >> io::input_shims::be<std::uint32_t>(announced);
    // Offsets count from just after the size header, so the header's own four bytes are not part
    // of the announced length.
    const std::int64_t start = stream.tell();
    if (stream.tell() - start < announced)
        stream >> io::input_shims::be<std::uint32_t>(count);
    if (stream.tell() - start < announced)
        stream >> io::input_shims::be<std::uint32_t>(state);
    const std::int64_t consumed = stream.tell() - start;
    // Announced bytes beyond the two numbers are skipped to keep the enclosing record aligned.
    // With 12 announced, 8 are read and 4 skipped.
    if (consumed < announced)
        stream >> io::input_shims::skip(announced - static_cast<std::uint64_t>(consumed));
}

std::uint32_t CounterState::size() const
{
    return 8;
}

bool CounterState::empty() const
{
    return count == 0 && state == 0;
}

void CounterState::clear()
{
    count = 0;
    state = 0;
}

} // namespace svproto
} // namespace tamrix
