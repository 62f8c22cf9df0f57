/*
 * All integer widths and sizes go through one magnitude writer and one magnitude reader: signed
 * types add a sign bit, and unsigned readers refuse it. Strings and the error record build on the
 * size encoding. Every decoder takes the bytes still allowed and returns those it consumed, so a
 * composite reader such as the error record subtracts each count from its budget before the next
 * call. The error record is first written into a Buffered memory body, because its size must come
 * before its members on the stream.
 */
#include "libserialize/proto/Coders.h"

#include "libbase/Convert.h"
#include "libdebug/Assert.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libnet/IpAddress.h"
#include "libnet/Netmask.h"
#include "libserialize/ErrorInfo.h"
#include "libserialize/OutOfRange.h"
#include "libserialize/PrematureEndOfFile.h"
#include "libserialize/SizeLimitExceeded.h"
#include "libserialize/UnexpectedId.h"
#include "libserialize/proto/Buffered.h"
#include "libserialize/proto/Ids.h"
#include "libserialize/proto/Skip.h"

#include <cmath>
#include <limits>
#include <type_traits>

namespace tamrix {
namespace serialize {
namespace proto {
namespace impl {

namespace {

// Bytes an integer body of the type may take.
template <class U>
constexpr std::uint64_t maxIntegerBytes()
{
    // These are the fewest bytes whose bits cover the width. One byte gives 6 + 7 = 13 bits for
    // 8-bit types, two give 20 for 16, four give 34 for 32, and 64 bits need 6 + 9 * 7 = 69, so
    // ten.
    return sizeof(U) == 1 ? 2 : sizeof(U) == 2 ? 3 : sizeof(U) == 4 ? 5 : 10;
}

// The magnitude as groups of six, then seven bits; the sign in bit 7 of the
// first byte.
std::uint64_t encodeMagnitude(std::uint64_t value, bool negative, io::OutputStream& out)
{
    // Ten bytes hold the largest 64-bit magnitude. Example: 100 is 0x49 (36 shifted left,
    // continuation set) and then 0x02 (the remaining 1 shifted left).
    unsigned char bytes[10];
    std::size_t n = 0;
    bytes[n++] = static_cast<unsigned char>(((value & 0x3F) << 1) | (value >= 64 ? 1 : 0) | (negative ? 0x80 : 0));
    if (value >= 64) {
        value >>= 6;
        for (;;) {
            // Bit 0 is set only when bits remain beyond this group, so the last byte always has it
            // clear.
            const bool more = value >= 128;
            bytes[n++] = static_cast<unsigned char>(((value & 0x7F) << 1) | (more ? 1 : 0));
            value >>= 7;
            if (!more)
                break;
        }
    }
    writeBytes(out, bytes, n);
    return n;
}

// Reads a magnitude of width U; bits beyond the width are dropped.
template <class U>
std::uint64_t decodeMagnitude(U& magnitude, bool& negative, io::InputStream& in, std::uint64_t limit)
{
    // A zero limit fails before any byte is taken, so even a one-byte body needs a limit of at
    // least 1.
    if (limit == 0)
        throw SizeLimitExceeded("integer", __FILE__, __LINE__);
    int c = in.get();
    if (c < 0)
        throw PrematureEndOfFile("integer (first byte)", __FILE__, __LINE__);
    std::uint64_t taken = 1;
    negative = (c & 0x80) != 0;
    std::uint64_t sum = static_cast<std::uint64_t>((c >> 1) & 0x3F);
    unsigned int shift = 6;
    // Each follow-up byte is counted against the limit before it is read.
    while ((c & 1) != 0) {
        if (taken == limit)
            throw SizeLimitExceeded("integer", __FILE__, __LINE__);
        c = in.get();
        if (c < 0)
            throw PrematureEndOfFile("integer (follow-up byte)", __FILE__, __LINE__);
        ++taken;
        sum += static_cast<std::uint64_t>((c >> 1) & 0x7F) << shift;
        shift += 7;
        // This fires only when a byte at the type's maximum count still announces another, for
        // example a uint8 body whose second byte has bit 0 set.
        if ((c & 1) != 0 && taken == maxIntegerBytes<U>())
            throw SerializeError("More data announced than would fit in the provided integer type.", __FILE__,
                                 __LINE__);
    }
    magnitude = static_cast<U>(sum);
    return taken;
}

template <class U>
std::uint64_t encodeUnsigned(U value, io::OutputStream& out)
{
    return encodeMagnitude(value, false, out);
}

template <class S>
std::uint64_t encodeSigned(S value, io::OutputStream& out)
{
    typedef std::make_unsigned_t<S> U;
    // Negating in the unsigned type avoids signed overflow, so the minimum int64 becomes the
    // magnitude 2^63.
    const U magnitude = value < 0 ? static_cast<U>(U(0) - static_cast<U>(value)) : static_cast<U>(value);
    return encodeMagnitude(magnitude, value < 0, out);
}

template <class U>
std::uint64_t decodeUnsigned(U& value, io::InputStream& in, std::uint64_t limit)
{
    bool negative = false;
    const std::uint64_t taken = decodeMagnitude(value, negative, in, limit);
    // Any set sign bit is refused, even on a zero magnitude.
    if (negative)
        throw SerializeError("Negative sign encountered where an unsigned value was expected.", __FILE__,
                             __LINE__);
    return taken;
}

template <class S>
std::uint64_t decodeSigned(S& value, io::InputStream& in, std::uint64_t limit)
{
    typedef std::make_unsigned_t<S> U;
    U magnitude = 0;
    bool negative = false;
    const std::uint64_t taken = decodeMagnitude(magnitude, negative, in, limit);
    // Only multi-byte bodies are checked: a magnitude that equals the unsigned type's maximum once
    // truncated is refused, for example 255 for an int8.
    if (taken > 1 && magnitude == std::numeric_limits<U>::max())
        throw OutOfRange("unsigned", __FILE__, __LINE__);
    // Negation again happens in the unsigned type. An int8 -128 arrives as magnitude 128, which
    // negated in uint8 is still 0x80 and casts to -128.
    value = static_cast<S>(negative ? static_cast<U>(U(0) - magnitude) : magnitude);
    return taken;
}

// An id check inside an error record: a nested marker is no record of its
// own, so a hostile answer cannot nest records as deep as its size allows.
std::uint64_t verifyPlainId(std::uint8_t expected, io::InputStream& in, std::uint64_t limit)
{
    if (limit == 0)
        throw SizeLimitExceeded("id type", __FILE__, __LINE__);
    // The byte is only peeked until it matches, so it is still in the stream when UnexpectedId is
    // thrown.
    const int c = in.peek();
    if (c < 0)
        throw PrematureEndOfFile("id type", __FILE__, __LINE__);
    const std::uint8_t seen = static_cast<std::uint8_t>(c);
    if (defaultId(seen) != expected)
        throw UnexpectedId(expected, seen, __FILE__, __LINE__);
    in.get();
    return 1;
}

// Member number of the message inside the error record; the reader takes the member byte itself as
// the number.
const std::uint8_t ERROR_MESSAGE_MEMBER = 0x01;

} // namespace

void writeBytes(io::OutputStream& out, const void* data, std::size_t size)
{
    io::output_shims::bytes(data, size).print(out);
}

std::uint64_t encodeSize(std::uint64_t size, io::OutputStream& out)
{
    // Sizes use the unsigned 64-bit integer body, so a size of 2 is the single byte 0x04.
    return encodeUnsigned(size, out);
}

std::uint64_t decodeSize(std::uint64_t& size, io::InputStream& in, std::uint64_t limit)
{
    return decodeUnsigned(size, in, limit);
}

// All widths share one body format, so a value may be read into another width. For example, 300 is
// written as 0x59 0x08, and read into a uint8 it gives 44.
std::uint64_t encode(std::uint8_t value, io::OutputStream& out) { return encodeUnsigned(value, out); }
std::uint64_t encode(std::uint16_t value, io::OutputStream& out) { return encodeUnsigned(value, out); }
std::uint64_t encode(std::uint32_t value, io::OutputStream& out) { return encodeUnsigned(value, out); }
std::uint64_t encode(std::uint64_t value, io::OutputStream& out) { return encodeUnsigned(value, out); }
std::uint64_t encode(std::int8_t value, io::OutputStream& out) { return encodeSigned(value, out); }
std::uint64_t encode(std::int16_t value, io::OutputStream& out) { return encodeSigned(value, out); }
std::uint64_t encode(std::int32_t value, io::OutputStream& out) { return encodeSigned(value, out); }
std::uint64_t encode(std::int64_t value, io::OutputStream& out) { return encodeSigned(value, out); }

std::uint64_t decode(std::uint8_t& value, io::InputStream& in, std::uint64_t limit)
{
    return decodeUnsigned(value, in, limit);
}

std::uint64_t decode(std::uint16_t& value, io::InputStream& in, std::uint64_t limit)
{
    return decodeUnsigned(value, in, limit);
}

std::uint64_t decode(std::uint32_t& value, io::InputStream& in, std::uint64_t limit)
{
    return decodeUnsigned(value, in, limit);
}

std::uint64_t decode(std::uint64_t& value, io::InputStream& in, std::uint64_t limit)
{
    return decodeUnsigned(value, in, limit);
}

// Signed readers share the magnitude path and take the sign from bit 7 of the first byte.
std::uint64_t decode(std::int8_t& value, io::InputStream& in, std::uint64_t limit)
{
    return decodeSigned(value, in, limit);
}

std::uint64_t decode(std::int16_t& value, io::InputStream& in, std::uint64_t limit)
{
    return decodeSigned(value, in, limit);
}

std::uint64_t decode(std::int32_t& value, io::InputStream& in, std::uint64_t limit)
{
    return decodeSigned(value, in, limit);
}

std::uint64_t decode(std::int64_t& value, io::InputStream& in, std::uint64_t limit)
{
    return decodeSigned(value, in, limit);
}

std::uint64_t encode(double value, io::OutputStream& out)
{
    // A NaN would be written as a body the reader takes for a shorter one.
    if (std::isnan(value))
        throw OutOfRange("floating point type", __FILE__, __LINE__);
    // Both zeros get the sign bit, since -0.0 <= 0.0 holds too; a count of zero reads back as +0.0
    // whatever the sign.
    const std::uint8_t sign = value <= 0.0 ? 0x80 : 0x00;
    const double magnitude = std::fabs(value);
    // Below 2^-52 the body is just the flag byte with a count of zero.
    if (magnitude < std::ldexp(1.0, -52)) {
        writeBytes(out, &sign, 1);
        return 1;
    }
    int exponent = 0;
    // frexp gives a mantissa in [0.5, 1) with magnitude = mantissa * 2^exponent. Scaling by 2^53
    // makes a 53-bit integer, which is shifted so its top bit is bit 63. For example, 1.0 is 0.5 *
    // 2^1, giving the word 0x8000000000000000.
    const double mantissa = std::frexp(magnitude, &exponent);
    const std::uint64_t word = base::numeric_cast<std::uint64_t>(std::ldexp(mantissa, 53)) << 11;
    unsigned char bytes[10];
    std::size_t count = 0;
    // The count is one past the last non-zero byte from the top, so trailing zero bytes are not
    // sent. For 1.0 only 0x80 is needed, and the body is 0x01 0x01 0x80.
    for (std::size_t i = 0; i < 8; ++i) {
        if (((word >> (56 - 8 * i)) & 0xFF) != 0)
            count = i + 1;
    }
    std::uint8_t flags = sign;
    // The exponent byte holds the absolute value and 0x40 marks it negative: 0.25 = 0.5 * 2^-1 has
    // flags 0x40 and exponent byte 1.
    if (exponent < 0) {
        flags |= 0x40;
        exponent = -exponent;
    }
    // An exponent of 256 or more means a magnitude of at least 2^255; negative exponents stay
    // small because magnitudes below 2^-52 returned earlier.
    if (exponent > 255)
        throw OutOfRange("floating point type", __FILE__, __LINE__);
    // The count is at most eight, so it fits in the low six bits beside the two flags.
    bytes[0] = static_cast<unsigned char>(flags | count);
    bytes[1] = static_cast<unsigned char>(exponent);
    for (std::size_t i = 0; i < count; ++i)
        bytes[2 + i] = static_cast<unsigned char>(word >> (56 - 8 * i));
    writeBytes(out, bytes, count + 2);
    return count + 2;
}

std::uint64_t decode(double& value, io::InputStream& in, std::uint64_t limit)
{
    if (limit == 0)
        throw SizeLimitExceeded("floating point type", __FILE__, __LINE__);
    const int first = in.get();
    if (first < 0)
        throw PrematureEndOfFile("floating point type", __FILE__, __LINE__);
    // The low six bits announce the mantissa bytes, up to 63.
    const std::uint64_t count = static_cast<std::uint64_t>(first & 0x3F);
    if (count == 0) {
        value = 0.0;
        return 1;
    }
    // The exponent byte and all announced mantissa bytes are checked against the limit before any
    // of them is read.
    if (limit < count + 2)
        throw SizeLimitExceeded("floating point type", __FILE__, __LINE__);
    const int exponentByte = in.get();
    if (exponentByte < 0)
        throw PrematureEndOfFile("floating point type", __FILE__, __LINE__);
    const int exponent = (first & 0x40) != 0 ? -exponentByte : exponentByte;
    std::uint64_t word = 0;
    for (std::uint64_t i = 0; i < count; ++i) {
        const int c = in.get();
        if (c < 0)
            throw PrematureEndOfFile("floating point type", __FILE__, __LINE__);
        // Writers never send more than eight; further bytes are consumed
        // and dropped.
        if (i < 8)
            word |= static_cast<std::uint64_t>(c) << (56 - 8 * i);
    }
    // Dropping the 11 padding bits restores the 53-bit integer, which is then scaled by
    // 2^(exponent - 53). For 0x01 0x01 0x80 this is 2^52 * 2^-52 = 1.0.
    value = std::ldexp(static_cast<double>(word >> 11), exponent - 53);
    if ((first & 0x80) != 0)
        value = -value;
    return count + 2;
}

std::uint64_t encode(const std::string& value, io::OutputStream& out)
{
    // The size comes first and then the raw bytes, so "ab" is 0x04 'a' 'b', three bytes in all.
    const std::uint64_t n = encodeSize(value.size(), out);
    writeBytes(out, value.data(), value.size());
    return n + value.size();
}

std::uint64_t decode(std::string& value, io::InputStream& in, std::uint64_t limit)
{
    // The string is cleared first, so after a failure it holds just the bytes read so far.
    value.clear();
    std::uint64_t size = 0;
    const std::uint64_t n = decodeSize(size, in, limit);
    // n never exceeds limit because decodeSize read under it, so the subtraction cannot wrap.
    if (size > limit - n)
        throw SizeLimitExceeded("string", __FILE__, __LINE__);
    // The string grows with the bytes that arrive, never by the announced
    // size alone.
    char chunk[4096];
    std::uint64_t left = size;
    while (left != 0) {
        const std::size_t got = in.read(chunk, left < sizeof(chunk) ? static_cast<std::size_t>(left) : sizeof(chunk));
        if (got == 0)
            throw PrematureEndOfFile("string", __FILE__, __LINE__);
        value.append(chunk, got);
        left -= got;
    }
    return n + size;
}

std::uint64_t encode(const net::IpAddress& value, io::OutputStream& out)
{
    // One flag byte comes first: bit 7 marks IPv6, and 0x40, 0x20 or 0x10 mark the broadcast,
    // localhost or any address of that version, which are sent without address bytes.
    const bool v6 = value.version() == net::IPV6;
    std::uint8_t first = v6 ? 0x80 : 0x00;
    if (value == (v6 ? net::IpAddress::BROADCAST_V6 : net::IpAddress::BROADCAST))
        first |= 0x40;
    else if (value == (v6 ? net::IpAddress::LOCALHOST_V6 : net::IpAddress::LOCALHOST))
        first |= 0x20;
    else if (value == (v6 ? net::IpAddress::ANY_V6 : net::IpAddress::ANY))
        first |= 0x10;
    writeBytes(out, &first, 1);
    // Example: the IPv6 any address is the single byte 0x90, while any other IPv4 address is 0x00
    // followed by four bytes.
    if ((first & 0x70) != 0)
        return 1;
    writeBytes(out, value.data(), value.size());
    return 1 + value.size();
}

std::uint64_t decode(net::IpAddress& value, io::InputStream& in, std::uint64_t limit)
{
    if (limit == 0)
        throw SizeLimitExceeded("ip address", __FILE__, __LINE__);
    const int first = in.get();
    if (first < 0)
        throw PrematureEndOfFile("ip address", __FILE__, __LINE__);
    const bool v6 = (first & 0x80) != 0;
    // Flags are tested in the writer's order, so a byte with several set takes the first one: 0x60
    // reads as the IPv4 broadcast address.
    if ((first & 0x40) != 0) {
        value = v6 ? net::IpAddress::BROADCAST_V6 : net::IpAddress::BROADCAST;
        return 1;
    }
    if ((first & 0x20) != 0) {
        value = v6 ? net::IpAddress::LOCALHOST_V6 : net::IpAddress::LOCALHOST;
        return 1;
    }
    if ((first & 0x10) != 0) {
        value = v6 ? net::IpAddress::ANY_V6 : net::IpAddress::ANY;
        return 1;
    }
    const std::size_t size = v6 ? 16 : 4;
    // limit is at least 1 here, so limit - 1 is the room left for the address bytes.
    if (limit - 1 < size)
        throw SizeLimitExceeded("ip address", __FILE__, __LINE__);
    unsigned char bytes[16];
    in >> io::input_shims::bytes(bytes, size);
    value = net::IpAddress(bytes, size);
    return 1 + size;
}

std::uint64_t encode(const net::Netmask& value, io::OutputStream& out)
{
    // Only the network bytes that cover the prefix are sent. An IPv4 /24 is 0xD8 (24 with 0xC0)
    // and three bytes; an IPv6 /64 is 0x40 and eight bytes.
    const bool v4 = value.network().version() == net::IPV4;
    const std::uint64_t width = v4 ? 32 : 128;
    const std::uint64_t prefix = value.bits() < width ? value.bits() : width;
    const std::uint64_t count = (prefix + 7) / 8;
    const std::uint8_t first = static_cast<std::uint8_t>(v4 ? (prefix | 0xC0) : prefix);
    writeBytes(out, &first, 1);
    writeBytes(out, value.network().data(), static_cast<std::size_t>(count));
    return count + 1;
}

std::uint64_t decode(net::Netmask& value, io::InputStream& in, std::uint64_t limit)
{
    const int first = in.peek();
    if (first < 0) {
        // A missing first byte could announce up to nine bytes.
        if (limit <= 8)
            throw SizeLimitExceeded("netmask", __FILE__, __LINE__);
        throw PrematureEndOfFile("netmask", __FILE__, __LINE__);
    }
    // IPv6 prefixes run from 0 to 128, so 0x80 is an IPv6 /128 and IPv4 first bytes start at 0xC0.
    const bool v4 = first > 0x80;
    const unsigned int prefix = v4 ? static_cast<unsigned int>(first & 0x3F) : static_cast<unsigned int>(first);
    const std::uint64_t count = (prefix + 7) / 8;
    // Both checks run before the first byte is consumed, so a refused netmask leaves the stream
    // untouched.
    if (count + 1 > limit)
        throw SizeLimitExceeded("netmask", __FILE__, __LINE__);
    if (v4 && prefix > 32)
        throw OutOfRange("netmask", __FILE__, __LINE__);
    in.get();
    // Bytes that were not sent stay zero, so the address past the prefix reads back as zeros.
    unsigned char bytes[16] = {};
    for (std::uint64_t i = 0; i < count; ++i) {
        const int c = in.get();
        if (c < 0)
            throw PrematureEndOfFile("netmask", __FILE__, __LINE__);
        bytes[i] = static_cast<unsigned char>(c);
    }
    value = net::Netmask(net::IpAddress(bytes, v4 ? 4 : 16), static_cast<std::uint8_t>(prefix));
    return count + 1;
}

std::uint64_t encodeFlag(const std::vector<std::uint8_t>& flags, io::OutputStream& out)
{
    // Trailing zero bytes carry no bit and are not written, so {0x01, 0x00} reads back as {0x01}.
    std::size_t used = flags.size();
    while (used > 0 && flags[used - 1] == 0)
        --used;
    // An empty set writes nothing, and the reader returns an empty set only when the input has
    // ended there. A non-empty set of zeros is the single byte 0x00, which reads back as {0x00}.
    if (flags.empty())
        return 0;
    if (used == 0) {
        const std::uint8_t zero = 0;
        writeBytes(out, &zero, 1);
        return 1;
    }
    std::vector<unsigned char> bytes;
    std::uint32_t bits = 0;
    unsigned int held = 0;
    // Bytes are poured low bits first into 7-bit groups, each shifted left one place to leave bit
    // 0 for continuation. For example, {0x81} gives the groups 1 and 1, written as 0x03 0x02.
    for (std::size_t i = 0; i < used; ++i) {
        bits |= static_cast<std::uint32_t>(flags[i]) << held;
        held += 8;
        while (held >= 7) {
            bytes.push_back(static_cast<unsigned char>((bits & 0x7F) << 1));
            bits >>= 7;
            held -= 7;
        }
    }
    if (held > 0)
        bytes.push_back(static_cast<unsigned char>((bits & 0x7F) << 1));
    // Up to the most significant non-zero group; every byte but the last
    // announces another.
    std::size_t count = bytes.size();
    // A last zero group adds nothing: {0x01} packs to the groups 0x02 and 0x00 and is written as
    // the single byte 0x02.
    while (count > 1 && bytes[count - 1] == 0)
        --count;
    for (std::size_t i = 0; i + 1 < count; ++i)
        bytes[i] |= 1;
    writeBytes(out, bytes.data(), count);
    return count;
}

std::uint64_t decodeFlag(std::vector<std::uint8_t>& flags, io::InputStream& in, std::uint64_t limit)
{
    flags.clear();
    if (in.peek() < 0)
        return 0;
    std::uint64_t taken = 0;
    std::uint32_t bits = 0;
    unsigned int held = 0;
    int c = 0;
    do {
        // Each byte is counted against the limit before it is read.
        if (taken == limit)
            throw SizeLimitExceeded("flag", __FILE__, __LINE__);
        c = in.get();
        if (c < 0)
            throw PrematureEndOfFile("flag", __FILE__, __LINE__);
        ++taken;
        bits |= static_cast<std::uint32_t>((c >> 1) & 0x7F) << held;
        held += 7;
        // Once eight bits are held, a whole flag byte is emitted. Reading 0x03 0x02 yields 0x81
        // with six zero bits left over.
        if (held >= 8) {
            flags.push_back(static_cast<std::uint8_t>(bits & 0xFF));
            bits >>= 8;
            held -= 8;
        }
    } while ((c & 1) != 0);
    // Leftover non-zero bits form a last byte, and a body of only zero groups still yields one
    // zero byte.
    if (bits != 0 || flags.empty())
        flags.push_back(static_cast<std::uint8_t>(bits));
    return taken;
}

std::uint64_t encode(const ErrorInfo& value, io::OutputStream& out)
{
    // The members go to memory first because their size is written before them.
    Buffered members;
    // The member byte is the member number itself, as the reader takes it, followed by the string
    // id and the message body.
    std::uint64_t written = encodeId(ERROR_MESSAGE_MEMBER, members.output());
    written += encodeId(ID_STRING, members.output());
    written += encode(value.message, members.output());
    const std::uint64_t size = members.finish();
    // The buffered size must equal the sum of the counts the encoders returned.
    TAMRIX_ASSERT(size == written);
    // The order is the sequence number, then the members' size, then the members.
    std::uint64_t n = encode(value.sequence, out);
    n += encodeSize(size, out);
    return n + members.copyTo(out);
}

std::uint64_t decode(ErrorInfo& value, io::InputStream& in, std::uint64_t limit)
{
    // The sequence number's bytes count against the limit like the rest.
    std::uint64_t read = decode(value.sequence, in, limit);
    std::uint64_t size = 0;
    read += decodeSize(size, in, limit - read);
    // The members must fit in what remains, and this is checked before any member is read.
    if (size > limit - read)
        throw SizeLimitExceeded("error response", __FILE__, __LINE__);
    const std::uint64_t end = read + size;
    // Each member read is bounded by end - read, so read never passes end and the loop stops
    // exactly at the announced size.
    while (read < end) {
        std::uint8_t number = 0;
        // The byte is peeked before the check consumes it, so the member number is kept.
        const int c = in.peek();
        read += verifyPlainId(ID_MEMBER, in, end - read);
        number = static_cast<std::uint8_t>(c);
        // A repeated message member overwrites the earlier one, since the string decoder clears
        // its target first.
        if (number == ERROR_MESSAGE_MEMBER) {
            read += verifyPlainId(ID_STRING, in, end - read);
            read += decode(value.message, in, end - read);
        } else {
            // Other member numbers are skipped within the same remaining budget.
            read += skipByType(in, end - read);
        }
    }
    return read;
}

} // namespace impl
} // namespace proto
} // namespace serialize
} // namespace tamrix
