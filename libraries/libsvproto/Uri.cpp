/*
 * Implements equality, ordering, wire writing and reading, sizing, emptiness and debug text of a
 * link for the shared Serializable helpers.
 */
#include "libsvproto/Uri.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libsvproto/Serializable.h"

namespace tamrix {
namespace svproto {

bool operator==(const Uri& a, const Uri& b)
{
    return a.type == b.type && a.text == b.text;
}

bool operator!=(const Uri& a, const Uri& b)
{
    return !(a == b);
}

bool operator<(const Uri& a, const Uri& b)
{
    // The type decides first, so type 1 with text "z" sorts before type 4 with text "a".
    return a.type != b.type ? a.type < b.type : a.text < b.text;
}

void Serializable::dump(const Uri& value, io::OutputStream& stream, unsigned int)
{
    stream << value.type << ':' << value.text;
}

void Serializable::serialize(const Uri& value, io::OutputStream& stream)
{
    // The size header is 8 plus the text length, so text "ab" announces 10. The type follows as a
    // bare be32 word.
    stream << io::output_shims::be<std::uint32_t>(size(value)) << io::output_shims::be<std::uint32_t>(value.type);
    serialize(value.text, stream);
}

void Serializable::deserialize(Uri& value, io::InputStream& stream, std::uint64_t)
{
    // Clearing first means that a member not read keeps its zero or empty value rather than one
    // from an earlier read.
    clear(value);
    std::uint32_t announced = 0;
    stream >> io::input_shims::be<std::uint32_t>(announced);
    // The announced size counts bytes after the size word itself. A size of 0 leaves both members
    // unread, and a size from 1 to 4 reads only the type.
    const std::int64_t start = stream.tell();
    if (stream.tell() - start < announced)
        stream >> io::input_shims::be<std::uint32_t>(value.type);
    if (stream.tell() - start < announced)
        readString(value.text, stream, Uri::MAX_TEXT);
}

std::uint32_t Serializable::size(const Uri& value)
{
    return static_cast<std::uint32_t>(8 + value.text.size());
}

bool Serializable::empty(const Uri& value)
{
    // True only for the state that clear leaves behind: type 0 and empty text.
    return value.type == 0 && value.text.empty();
}

void Serializable::clear(Uri& value)
{
    value.type = 0;
    value.text.clear();
}

} // namespace svproto
} // namespace tamrix
