/*
 * Encodes each protocol value as a big-endian 32-bit length header followed by its body, and reads
 * it back with checks. Fixed-size types demand their exact header. Strings, e-mail addresses and
 * maps throw OverflowException when a length or count exceeds the caller's limit, or the type's
 * default when that limit is 0. Each type also has a text dump, a size that counts the body
 * without its own header, an emptiness test and a reset. Maps carry a byte size and an element
 * count, and each entry is checked against that size and charged to ElementBudget before it is
 * read.
 */
#include "libsvproto/Serializable.h"

#include "libbase/Timediff.h"
#include "libbase/Timestamp.h"
#include "libio/InputShims.h"
#include "libio/OutputShims.h"
#include "libnet/EmailAddress.h"
#include "libnet/IpAddress.h"
#include "libsvproto/ElementBudget.h"
#include "libsvproto/OverflowException.h"

#include <cmath>

namespace tamrix {
namespace svproto {

using io::input_shims::be;
using io::input_shims::fixed_string;
namespace out = io::output_shims;

namespace {

const char* const WRONG_SIZE = "Wrong size header for this type";

// Durations are fixed-point numbers with this many steps per second.
const double TIMEDIFF_SCALE = 4294967295.0;
// The top bit of the 64-bit duration word holds the sign, and the low 63 bits hold the magnitude
// in steps of 1/4294967295 second.
const std::uint64_t TIMEDIFF_SIGN = std::uint64_t(1) << 63;

// Used both for length headers and for 32-bit bodies, since both are the same big-endian word.
std::uint32_t readNumber(io::InputStream& stream)
{
    std::uint32_t value = 0;
    stream >> be<std::uint32_t>(value);
    return value;
}

// A limit of 0 means none was given, so the type's default applies.
std::uint64_t orDefault(std::uint64_t limit, std::uint64_t defaultLimit)
{
    return limit == 0 ? defaultLimit : limit;
}

} // namespace

Serializable::~Serializable() = default;

// Shared pieces.

void Serializable::expectSizeHeader(io::InputStream& stream, std::uint32_t expected)
{
    // Fixed-size types accept only their exact header. For example, a 64-bit member arriving with
    // header 4 fails instead of being read short.
    if (readNumber(stream) != expected)
        throw io::ParseFailed(WRONG_SIZE, __FILE__, __LINE__);
}

void Serializable::readString(std::string& value, io::InputStream& stream, std::uint64_t maximum)
{
    // The length is checked before any body byte is read, so an oversized string fails with only
    // its header consumed.
    const std::uint32_t length = readNumber(stream);
    if (length > maximum)
        throw OverflowException(__FILE__, __LINE__);
    stream >> fixed_string(value, length);
}

void Serializable::indent(io::OutputStream& stream, unsigned int count)
{
    for (unsigned int i = 0; i < count; ++i)
        stream << ' ';
}

std::uint32_t Serializable::readCount(io::InputStream& stream, std::uint64_t limit, std::uint64_t defaultLimit,
                                      std::uint32_t& sizeHeader, std::int64_t& start)
{
    // A header of 3 or less cannot hold even the 4-byte count.
    sizeHeader = readNumber(stream);
    if (sizeHeader <= 3)
        throw io::ParseFailed(WRONG_SIZE, __FILE__, __LINE__);
    // start points at the count word, which the size header includes, so checkRoom compares every
    // byte read since then with that size.
    start = stream.tell();
    const std::uint32_t count = readNumber(stream);
    // The count is refused before any element is read or stored.
    if (count > orDefault(limit, defaultLimit))
        throw OverflowException(__FILE__, __LINE__);
    return count;
}

void Serializable::checkRoom(io::InputStream& stream, std::int64_t start, std::uint32_t sizeHeader)
{
    // Throws once the bytes consumed since start reach the size header. For example, with header 4
    // and count 1, tell() - start is already 4 after the count, so the first entry is refused. No
    // check follows the last value, so an entry ending exactly at the size is accepted.
    if (stream.tell() - start >= static_cast<std::int64_t>(sizeHeader))
        throw io::ParseFailed("Too many elements", __FILE__, __LINE__);
}

void Serializable::writeSequenceHeader(io::OutputStream& stream, std::uint32_t size, std::uint64_t count)
{
    // count is cut to 32 bits. size is whatever the caller computed, normally the type's size()
    // including the count word.
    stream << out::be<std::uint32_t>(size) << out::be<std::uint32_t>(static_cast<std::uint32_t>(count));
}

void Serializable::dumpSequenceHeader(io::OutputStream& stream, char open, std::uint32_t size,
                                      std::uint64_t count)
{
    stream << open << " <length = " << size << ", elements = " << static_cast<unsigned long>(count) << ">\n";
}

// bool

void Serializable::dump(const bool& value, io::OutputStream& stream, unsigned int)
{
    stream << (value ? "true" : "false");
}

void Serializable::serialize(const bool& value, io::OutputStream& stream)
{
    // Written as header 4 followed by a word of 0 or 1.
    stream << out::be<std::uint32_t>(4) << out::be<std::uint32_t>(value ? 1 : 0);
}

void Serializable::deserialize(bool& value, io::InputStream& stream, std::uint64_t)
{
    expectSizeHeader(stream, 4);
    // Any nonzero word reads as true.
    value = readNumber(stream) != 0;
}

std::uint32_t Serializable::size(const bool&)
{
    return 4;
}

bool Serializable::empty(const bool& value)
{
    // Empty means the value clear() sets, false here, as with the numbers and strings below.
    return !value;
}

void Serializable::clear(bool& value)
{
    value = false;
}

// unsigned 32-bit

void Serializable::dump(const std::uint32_t& value, io::OutputStream& stream, unsigned int)
{
    stream << value;
}

void Serializable::serialize(const std::uint32_t& value, io::OutputStream& stream)
{
    stream << out::be<std::uint32_t>(4) << out::be<std::uint32_t>(value);
}

void Serializable::deserialize(std::uint32_t& value, io::InputStream& stream, std::uint64_t)
{
    expectSizeHeader(stream, 4);
    value = readNumber(stream);
}

std::uint32_t Serializable::size(const std::uint32_t&)
{
    return 4;
}

bool Serializable::empty(const std::uint32_t& value)
{
    return value == 0;
}

void Serializable::clear(std::uint32_t& value)
{
    value = 0;
}

// unsigned 64-bit

void Serializable::dump(const std::uint64_t& value, io::OutputStream& stream, unsigned int)
{
    stream << out::unsigned_int(value);
}

void Serializable::serialize(const std::uint64_t& value, io::OutputStream& stream)
{
    stream << out::be<std::uint32_t>(8) << out::be<std::uint64_t>(value);
}

void Serializable::deserialize(std::uint64_t& value, io::InputStream& stream, std::uint64_t)
{
    expectSizeHeader(stream, 8);
    stream >> be<std::uint64_t>(value);
}

std::uint32_t Serializable::size(const std::uint64_t&)
{
    return 8;
}

bool Serializable::empty(const std::uint64_t& value)
{
    return value == 0;
}

void Serializable::clear(std::uint64_t& value)
{
    value = 0;
}

// string

void Serializable::dump(const std::string& value, io::OutputStream& stream, unsigned int)
{
    stream << '"';
    // Backslashes are doubled so that a literal one cannot be taken for an escape. Bytes outside
    // 0x20 to 0x7e become \xhh in lowercase hex, so a newline prints as \x0a and the dump stays on
    // one line.
    for (unsigned char c : value) {
        if (c == '\\')
            stream << "\\\\";
        else if (c >= 0x20 && c <= 0x7e)
            stream << static_cast<char>(c);
        else {
            static const char digits[] = "0123456789abcdef";
            // c is an unsigned char, so c >> 4 stays within 0 to 15 even for bytes above 0x7f.
            stream << "\\x" << digits[c >> 4] << digits[c & 15];
        }
    }
    stream << "\" (" << static_cast<unsigned long>(value.size()) << " bytes)";
}

void Serializable::serialize(const std::string& value, io::OutputStream& stream)
{
    // The length header is followed only by the bytes, with no terminator.
    stream << out::be<std::uint32_t>(size(value)) << value;
}

void Serializable::deserialize(std::string& value, io::InputStream& stream, std::uint64_t limit)
{
    readString(value, stream, orDefault(limit, DEFAULT_STRING_LIMIT));
}

std::uint32_t Serializable::size(const std::string& value)
{
    return static_cast<std::uint32_t>(value.size());
}

bool Serializable::empty(const std::string& value)
{
    return value.empty();
}

void Serializable::clear(std::string& value)
{
    value.clear();
}

// base::Timestamp

void Serializable::dump(const base::Timestamp& value, io::OutputStream& stream, unsigned int)
{
    stream << '<' << value.format("%c") << '>';
}

void Serializable::serialize(const base::Timestamp& value, io::OutputStream& stream)
{
    // Only whole seconds are kept. The fraction is truncated toward zero and the 64-bit value is
    // then cut to its low 32 bits, so 1.9 s writes 1 and -1.9 s writes 0xffffffff. NaN or an
    // out-of-range value writes 0.
    const double seconds = std::trunc(value.seconds());
    std::int64_t whole = 0;
    // Out of the 64-bit range the low bits are meaningless anyway.
    if (seconds > -9.2e18 && seconds < 9.2e18)
        whole = static_cast<std::int64_t>(seconds);
    stream << out::be<std::uint32_t>(4) << out::be<std::uint32_t>(static_cast<std::uint32_t>(whole));
}

void Serializable::deserialize(base::Timestamp& value, io::InputStream& stream, std::uint64_t)
{
    expectSizeHeader(stream, 4);
    // The word is taken as unsigned, so 0xffffffff comes back as 4294967295 seconds rather than
    // -1.
    value = base::Timestamp(static_cast<double>(readNumber(stream)));
}

std::uint32_t Serializable::size(const base::Timestamp&)
{
    return 4;
}

bool Serializable::empty(const base::Timestamp& value)
{
    return value.seconds() == 0.0;
}

void Serializable::clear(base::Timestamp& value)
{
    value = base::Timestamp(0.0);
}

// base::Timediff

void Serializable::dump(const base::Timediff& value, io::OutputStream& stream, unsigned int)
{
    stream << value.seconds();
}

void Serializable::serialize(const base::Timediff& value, io::OutputStream& stream)
{
    const double seconds = value.seconds();
    // The negated comparisons also refuse NaN.
    if (!(seconds >= -2147483648.0 && seconds <= 2147483647.0))
        throw OverflowException(__FILE__, __LINE__);
    // For example, 1.5 s gives 1.5 × 4294967295 = 6442450942 after truncation. The range check
    // keeps every magnitude below 2^63, clear of the sign bit.
    std::uint64_t number = static_cast<std::uint64_t>(std::fabs(seconds) * TIMEDIFF_SCALE);
    // Zero also gets the sign bit, so 0 s is written as 0x8000000000000000 and reads back as -0.0,
    // which still compares equal to 0.
    if (!(seconds > 0.0))
        number |= TIMEDIFF_SIGN;
    stream << out::be<std::uint32_t>(8) << out::be<std::uint64_t>(number);
}

void Serializable::deserialize(base::Timediff& value, io::InputStream& stream, std::uint64_t)
{
    expectSizeHeader(stream, 8);
    std::uint64_t number = 0;
    stream >> be<std::uint64_t>(number);
    // The sign bit is masked off before scaling, so 0x8000000000000000 | 4294967295 reads as -1.0
    // s.
    const double magnitude = static_cast<double>(number & ~TIMEDIFF_SIGN) / TIMEDIFF_SCALE;
    value = base::Timediff((number & TIMEDIFF_SIGN) ? -magnitude : magnitude);
}

std::uint32_t Serializable::size(const base::Timediff&)
{
    return 8;
}

bool Serializable::empty(const base::Timediff& value)
{
    return value.seconds() == 0.0;
}

void Serializable::clear(base::Timediff& value)
{
    value = base::Timediff(0.0);
}

// net::IpAddress

void Serializable::dump(const net::IpAddress& value, io::OutputStream& stream, unsigned int)
{
    stream << value.toString();
}

void Serializable::serialize(const net::IpAddress& value, io::OutputStream& stream)
{
    // The header is 4 for IPv4 or 16 for IPv6, followed by the address bytes as data() holds them.
    stream << out::be<std::uint32_t>(size(value)) << out::bytes(value.data(), value.size());
}

void Serializable::deserialize(net::IpAddress& value, io::InputStream& stream, std::uint64_t)
{
    const std::uint32_t length = readNumber(stream);
    // Only the two address sizes pass, which also keeps the read within the 16-byte buffer.
    if (length != 4 && length != 16)
        throw io::ParseFailed(WRONG_SIZE, __FILE__, __LINE__);
    unsigned char bytes[16];
    stream >> io::input_shims::bytes(bytes, length);
    value = net::IpAddress(bytes, length);
}

std::uint32_t Serializable::size(const net::IpAddress& value)
{
    return static_cast<std::uint32_t>(value.size());
}

bool Serializable::empty(const net::IpAddress& value)
{
    return value == net::IpAddress::ANY || value == net::IpAddress::ANY_V6;
}

void Serializable::clear(net::IpAddress& value)
{
    // Clearing keeps the address family, so a cleared IPv6 address becomes ANY_V6, which empty()
    // accepts.
    value = value.version() == net::IPV4 ? net::IpAddress::ANY : net::IpAddress::ANY_V6;
}

// net::EmailAddress

void Serializable::dump(const net::EmailAddress& value, io::OutputStream& stream, unsigned int)
{
    stream << value.toString();
}

void Serializable::serialize(const net::EmailAddress& value, io::OutputStream& stream)
{
    stream << out::be<std::uint32_t>(size(value));
    serialize(value.localpart(), stream);
    serialize(value.domain(), stream);
}

void Serializable::deserialize(net::EmailAddress& value, io::InputStream& stream, std::uint64_t limit)
{
    const std::uint64_t maximum = orDefault(limit, DEFAULT_EMAIL_ADDRESS_LIMIT);
    // The outer header may exceed the character limit by the 8 bytes of the two inner headers.
    // Beyond this check its value is not used, since each part carries its own length.
    if (readNumber(stream) > maximum + 8)
        throw OverflowException(__FILE__, __LINE__);
    std::string localpart;
    std::string domain;
    readString(localpart, stream, maximum);
    // The domain may use only what the local part left over, so both parts together stay within
    // maximum characters.
    readString(domain, stream, maximum - localpart.size());
    value.setLocalpart(localpart);
    value.setDomain(domain);
}

std::uint32_t Serializable::size(const net::EmailAddress& value)
{
    return static_cast<std::uint32_t>(8 + value.localpart().size() + value.domain().size());
}

bool Serializable::empty(const net::EmailAddress& value)
{
    return value.localpart().empty() && value.domain().empty();
}

void Serializable::clear(net::EmailAddress& value)
{
    value.clear();
}

// Maps

namespace {

// Entries whose key is already present are dropped: the first one wins.
template <class Map, class ReadValue>
void readMap(Map& value, io::InputStream& stream, std::uint32_t count, std::int64_t start,
             std::uint32_t sizeHeader, ReadValue readValue,
             void (*checkRoom)(io::InputStream&, std::int64_t, std::uint32_t))
{
    for (std::uint32_t i = 0; i < count; ++i) {
        checkRoom(stream, start, sizeHeader);
        // Each entry is charged, by the size of one map element, before any of its bytes are read,
        // duplicates included.
        ElementBudget::charge(sizeof(typename Map::value_type));
        std::string key;
        Serializable::readString(key, stream, Serializable::MAP_KEY_LIMIT);
        // Checked again before the value, so an entry whose key ends at the covered size is
        // refused before its value is read.
        checkRoom(stream, start, sizeHeader);
        typename Map::mapped_type mapped{};
        readValue(mapped);
        // A duplicate's value has still been read, which keeps the stream aligned for the next
        // entry.
        value.insert(std::make_pair(std::move(key), std::move(mapped)));
    }
}

} // namespace

void Serializable::dump(const StringMap& value, io::OutputStream& stream, unsigned int indentation)
{
    dumpSequenceHeader(stream, '[', size(value), value.size());
    for (const StringMap::value_type& entry : value) {
        indent(stream, indentation + 2);
        dump(entry.first, stream, indentation + 2);
        stream << " => ";
        dump(entry.second, stream, indentation + 2);
        stream << ",\n";
    }
    indent(stream, indentation);
    stream << ']';
}

void Serializable::serialize(const StringMap& value, io::OutputStream& stream)
{
    // Writes size() and the entry count, then each key and value as strings with their own length
    // headers.
    writeSequenceHeader(stream, size(value), value.size());
    for (const StringMap::value_type& entry : value) {
        serialize(entry.first, stream);
        serialize(entry.second, stream);
    }
}

void Serializable::deserialize(StringMap& value, io::InputStream& stream, std::uint64_t limit)
{
    // The map is cleared first, so a failed read leaves only the entries inserted before the
    // throw.
    value.clear();
    std::uint32_t sizeHeader = 0;
    std::int64_t start = 0;
    const std::uint32_t count = readCount(stream, limit, DEFAULT_MAP_LIMIT, sizeHeader, start);
    // Values always use DEFAULT_STRING_LIMIT; the caller's limit caps only the number of entries.
    readMap(value, stream, count, start, sizeHeader,
            [&stream](std::string& mapped) { readString(mapped, stream, DEFAULT_STRING_LIMIT); }, &checkRoom);
}

std::uint32_t Serializable::size(const StringMap& value)
{
    std::uint32_t total = 4;
    // For example, one entry "ab" => "xyz" gives 4 + 8 + 2 + 3 = 17.
    for (const StringMap::value_type& entry : value)
        total += static_cast<std::uint32_t>(8 + entry.first.size() + entry.second.size());
    return total;
}

bool Serializable::empty(const StringMap& value)
{
    return value.empty();
}

void Serializable::clear(StringMap& value)
{
    value.clear();
}

void Serializable::dump(const NumberMap& value, io::OutputStream& stream, unsigned int indentation)
{
    dumpSequenceHeader(stream, '[', size(value), value.size());
    for (const NumberMap::value_type& entry : value) {
        indent(stream, indentation + 2);
        dump(entry.first, stream, indentation + 2);
        stream << " => " << entry.second << ",\n";
    }
    indent(stream, indentation);
    stream << ']';
}

void Serializable::serialize(const NumberMap& value, io::OutputStream& stream)
{
    writeSequenceHeader(stream, size(value), value.size());
    for (const NumberMap::value_type& entry : value) {
        serialize(entry.first, stream);
        // Values are bare big-endian words without a length header.
        stream << out::be<std::uint32_t>(entry.second);
    }
}

void Serializable::deserialize(NumberMap& value, io::InputStream& stream, std::uint64_t limit)
{
    value.clear();
    std::uint32_t sizeHeader = 0;
    std::int64_t start = 0;
    const std::uint32_t count = readCount(stream, limit, DEFAULT_MAP_LIMIT, sizeHeader, start);
    readMap(value, stream, count, start, sizeHeader,
            [&stream](std::uint32_t& mapped) { mapped = readNumber(stream); }, &checkRoom);
}

std::uint32_t Serializable::size(const NumberMap& value)
{
    // The 4 is the count word. Each entry then adds 4 for the key's header and 4 for its number,
    // besides the key bytes.
    std::uint32_t total = 4;
    for (const NumberMap::value_type& entry : value)
        total += static_cast<std::uint32_t>(8 + entry.first.size());
    return total;
}

bool Serializable::empty(const NumberMap& value)
{
    return value.empty();
}

void Serializable::clear(NumberMap& value)
{
    value.clear();
}

} // namespace svproto
} // namespace tamrix
