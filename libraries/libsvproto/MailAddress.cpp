/*
 * Compares, prints and encodes a MailAddress. serialize writes the be32 header from size() and
 * then both strings. deserialize clears the value, reads the header and then counts consumed bytes
 * from the position just after it. That count decides whether each string is read at all.
 */
#include "libsvproto/MailAddress.h"

#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libsvproto/Serializable.h"

namespace tamrix {
namespace svproto {

bool operator==(const MailAddress& a, const MailAddress& b)
{
    return a.localpart == b.localpart && a.domain == b.domain;
}

bool operator!=(const MailAddress& a, const MailAddress& b)
{
    return !(a == b);
}

bool operator<(const MailAddress& a, const MailAddress& b)
{
    // Local parts decide first, so ("a", "z") sorts before ("b", "a"). The domain decides only
    // when the local parts are equal.
    return a.localpart != b.localpart ? a.localpart < b.localpart : a.domain < b.domain;
}

void Serializable::dump(const MailAddress& value, io::OutputStream& stream, unsigned int)
{
    stream << value.localpart << '@' << value.domain;
}

void Serializable::serialize(const MailAddress& value, io::OutputStream& stream)
{
    stream << io::output_shims::be<std::uint32_t>(size(value));
    serialize(value.localpart, stream);
    serialize(value.domain, stream);
}

void Serializable::deserialize(MailAddress& value, io::InputStream& stream, std::uint64_t)
{
    // Clearing first means that a string the header does not cover stays empty instead of keeping
    // an earlier value.
    clear(value);
    std::uint32_t announced = 0;
    stream >> io::input_shims::be<std::uint32_t>(announced);
    const std::int64_t start = stream.tell();
    // At this point nothing has been consumed, so the local part is read whenever the announced
    // size is above 0. An announced size of 0 leaves both strings empty.
    if (stream.tell() - start < announced)
        readString(value.localpart, stream, MailAddress::MAX_LOCALPART);
    if (stream.tell() - start < announced)
        readString(value.domain, stream, MailAddress::MAX_DOMAIN);
}

std::uint32_t Serializable::size(const MailAddress& value)
{
    // For "bob" and "x.org" this gives 8 + 3 + 5 = 16.
    return static_cast<std::uint32_t>(8 + value.localpart.size() + value.domain.size());
}

bool Serializable::empty(const MailAddress& value)
{
    return value.localpart.empty() && value.domain.empty();
}

void Serializable::clear(MailAddress& value)
{
    value.localpart.clear();
    value.domain.clear();
}

} // namespace svproto
} // namespace tamrix
