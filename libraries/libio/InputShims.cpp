/*
 * Implements the combinators and terminals. Combinators catch only MatchFailed: they rewind to a
 * position taken with tell before the attempt, and let every other ParseFailed pass through.
 * Numbers go through one unsigned 64-bit core with overflow checks, and each width then checks its
 * own range. Terminals read through peek, get and read, where a negative peek or get, or a read of
 * 0, means the end of input.
 */
#include "libio/InputShims.h"

#include "libdebug/Assert.h"

#include <limits>
#include <type_traits>

namespace tamrix {
namespace io {
namespace input_shims {

// Shared instances of the shims that have no settings.
const null_shim null;
const eof_shim eof;
const skip_ws_shim skip_ws;
const boundary_shim boundary;

namespace {

// A ParseFailed rather than a MatchFailed, so no choice rewinds past a truncated input.
[[noreturn]] void prematureEof(const char* file, unsigned int line)
{
    throw ParseFailed("Premature EOF", file, line);
}

[[noreturn]] void overflow(const char* file, unsigned int line)
{
    throw ParseFailed("Number overflow", file, line);
}

bool isAsciiAlnum(int c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int lower(int c)
{
    return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
}

unsigned int digitValue(int c)
{
    if (c >= '0' && c <= '9')
        return static_cast<unsigned int>(c - '0');
    if (c >= 'a' && c <= 'z')
        return static_cast<unsigned int>(c - 'a' + 10);
    if (c >= 'A' && c <= 'Z')
        return static_cast<unsigned int>(c - 'A' + 10);
    // 99 is above every allowed base, so any non-digit ends the digit loop.
    return 99;
}

// The unsigned core of every integer width.
std::uint64_t parseMagnitude(InputStream& stream, unsigned int base)
{
    if (!(base == 0 || (base >= 2 && base <= 36)))
        debug::fail(__FILE__, __LINE__, "Assertion '%s' failed",
                    "m_base == 0 || m_base >= 2 && m_base <= 36");
    bool digits = false;
    // Base 0 looks at the prefix: "0x1F" gives 31, "017" gives 15, and a lone "0" gives 0 in base
    // 8.
    if (base == 0) {
        base = 10;
        if (stream.peek() == '0') {
            stream.get();
            const int c = stream.peek();
            if (c == 'x' || c == 'X') {
                stream.get();
                base = 16;
            } else if (c == 'b' || c == 'B') {
                stream.get();
                base = 2;
            } else {
                base = 8;
                // The leading 0 is itself a digit, so "0" with nothing after it is a number.
                digits = true;
            }
        }
    }
    std::uint64_t value = 0;
    for (;;) {
        const int c = stream.peek();
        const unsigned int digit = c < 0 ? 99 : digitValue(c);
        if (digit >= base)
            break;
        stream.get();
        const std::uint64_t next = value * base + digit;
        // Once value * base + digit wraps past 2^64, dividing it by base no longer gives value
        // back; this catches every wrap.
        if (next / base != value)
            overflow(__FILE__, __LINE__);
        value = next;
        digits = true;
    }
    if (!digits)
        throw MatchFailed("Number", __FILE__, __LINE__);
    return value;
}

std::int64_t parseSigned(InputStream& stream, unsigned int base)
{
    bool negative = false;
    const int c = stream.peek();
    if (c == '-' || c == '+') {
        stream.get();
        negative = c == '-';
    }
    const std::uint64_t magnitude = parseMagnitude(stream, base);
    // A minus sign allows one more than the int64 maximum, so "-9223372036854775808" fits and 0 -
    // magnitude yields the minimum.
    const std::uint64_t limit = std::uint64_t(std::numeric_limits<std::int64_t>::max()) + negative;
    if (magnitude > limit)
        overflow(__FILE__, __LINE__);
    return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

void sizeExceeded(const char* item, const char* file, unsigned int line)
{
    SizeExceeded e(file, line);
    // The item becomes part of the message, as the description does in verbose.
    e.setMessage("Size limit exceeded", item);
    throw e;
}

} // namespace

void sequential::parse(InputStream& stream) const
{
    m_first.parse(stream);
    m_second.parse(stream);
}

void alternate::parse(InputStream& stream) const
{
    const std::int64_t start = stream.tell();
    try {
        m_first.parse(stream);
        return;
    } catch (const MatchFailed&) {
        // The second shim starts from the same position as the first. Targets written by the first
        // stay written.
        stream.rewind(start);
    }
    m_second.parse(stream);
}

void optional::parse(InputStream& stream) const
{
    const std::int64_t start = stream.tell();
    try {
        m_shim.parse(stream);
    } catch (const MatchFailed&) {
        // A mismatch still consumes nothing, but targets the shim already filled keep their
        // values.
        stream.rewind(start);
    }
}

namespace {

void repetition(InputStream& stream, const input_shim& shim)
{
    for (;;) {
        const std::int64_t start = stream.tell();
        try {
            shim.parse(stream);
        } catch (const MatchFailed&) {
            stream.rewind(start);
            return;
        }
        // An occurrence that consumed nothing would match forever, so it ends the loop, with that
        // occurrence kept.
        if (stream.tell() == start)
            return;
    }
}

} // namespace

void kleene::parse(InputStream& stream) const
{
    repetition(stream, m_shim);
}

void repeat::parse(InputStream& stream) const
{
    m_shim.parse(stream);
    repetition(stream, m_shim);
}

void commit::parse(InputStream& stream) const
{
    try {
        m_shim.parse(stream);
    } catch (const MatchFailed& e) {
        // The file and line of the mismatch are kept, so the report points where matching failed,
        // not here.
        throw ParseFailed(e.message(), e.file(), e.line());
    }
}

void verbose::parse(InputStream& stream) const
{
    try {
        m_shim.parse(stream);
    } catch (ParseFailed& e) {
        // Caught by non-const reference so the message can be edited. The bare throw rethrows the
        // same object, so its class is kept.
        e.setMessage(m_description, e.message());
        throw;
    }
}

void null_shim::parse(InputStream&) const
{
}

void eof_shim::parse(InputStream& stream) const
{
    if (stream.peek() >= 0)
        throw MatchFailed("EOF", __FILE__, __LINE__);
}

void skip_ws_shim::parse(InputStream& stream) const
{
    for (;;) {
        const int c = stream.peek();
        if (c != ' ' && c != '\t' && c != '\n' && c != '\v' && c != '\f' && c != '\r')
            return;
        stream.get();
    }
}

void boundary_shim::parse(InputStream& stream) const
{
    if (isAsciiAlnum(stream.peek()))
        throw MatchFailed("Boundary", __FILE__, __LINE__);
}

void fail::parse(InputStream&) const
{
    throw MatchFailed(m_text, __FILE__, __LINE__);
}

void literal::parse(InputStream& stream) const
{
    for (const char expected : m_text) {
        // peek returns bytes as 0 to 255, so each expected char is widened as unsigned char; bytes
        // above 127 then compare correctly.
        if (stream.peek() != static_cast<unsigned char>(expected))
            throw MatchFailed(m_text, __FILE__, __LINE__);
        stream.get();
    }
}

void caseliteral::parse(InputStream& stream) const
{
    for (const char expected : m_text) {
        const int c = stream.peek();
        // The end-of-input check comes first, so lower never sees a negative value.
        if (c < 0 || lower(c) != lower(static_cast<unsigned char>(expected)))
            throw MatchFailed(m_text, __FILE__, __LINE__);
        stream.get();
        if (m_target)
            m_target->push_back(static_cast<char>(c));
    }
}

sequence_of::sequence_of(std::string& target, const std::string& set, std::size_t minimum,
                         std::size_t maximum)
    : m_target(target), m_mask(), m_minimum(minimum), m_maximum(maximum)
{
    const std::size_t n = set.size();
    // A "-" is a range only when a byte follows it, so a trailing "-" stands for itself. A range
    // whose end is below its start sets no bit. For example, "0-9_" sets bits 48 to 57 and 95.
    for (std::size_t i = 0; i < n; ++i) {
        unsigned int first = static_cast<unsigned char>(set[i]);
        unsigned int last = first;
        if (i + 2 < n && set[i + 1] == '-') {
            last = static_cast<unsigned char>(set[i + 2]);
            i += 2;
        }
        for (unsigned int c = first; c <= last && c < 256; ++c)
            m_mask[c >> 5] |= std::uint32_t(1) << (c & 31);
    }
}

void sequence_of::invert()
{
    // Flips all 256 bits, so sequence_not_of takes every byte the set does not list.
    for (std::uint32_t& word : m_mask)
        word = ~word;
}

void sequence_of::parse(InputStream& stream) const
{
    m_target.clear();
    for (;;) {
        const int c = stream.peek();
        if (c < 0 || !contains(static_cast<unsigned char>(c)))
            break;
        stream.get();
        m_target.push_back(static_cast<char>(c));
        // The size is checked after the push, so exactly maximum bytes pass and one more throws
        // with that byte already consumed. UNBOUNDED can never be exceeded.
        if (m_target.size() > m_maximum)
            sizeExceeded("Sequence", __FILE__, __LINE__);
    }
    // A minimum of 0 lets an empty run succeed.
    if (m_minimum != 0 && m_target.size() < m_minimum)
        throw MatchFailed("Sequence", __FILE__, __LINE__);
}

sequence_not_of::sequence_not_of(std::string& target, const std::string& set,
                                 std::size_t minimum, std::size_t maximum)
    : sequence_of(target, set, minimum, maximum)
{
    invert();
}

void line::parse(InputStream& stream) const
{
    m_target.clear();
    for (;;) {
        const int c = stream.peek();
        if (c < 0) {
            // An empty target at the end means no line was left. An empty line ended by LF or CR
            // returns before this.
            if (m_target.empty())
                prematureEof(__FILE__, __LINE__);
            return;
        }
        stream.get();
        if (c == '\r') {
            // CR LF counts as one terminator; a lone CR also ends the line.
            if (stream.peek() == '\n')
                stream.get();
            return;
        }
        if (c == '\n')
            return;
        m_target.push_back(static_cast<char>(c));
        if (m_target.size() > m_maximum)
            sizeExceeded("line", __FILE__, __LINE__);
    }
}

template <class T>
void integer<T>::parse(InputStream& stream) const
{
    // Signed types go through parseSigned, unsigned types through parseMagnitude, which accepts no
    // sign. integer<signed char> on "200" gets 200 > 127 and throws before the target is written.
    if (std::is_signed<T>::value) {
        const std::int64_t value = parseSigned(stream, m_base);
        if (value < std::int64_t(std::numeric_limits<T>::min()) ||
            value > std::int64_t(std::numeric_limits<T>::max()))
            overflow(__FILE__, __LINE__);
        m_target = static_cast<T>(value);
    } else {
        const std::uint64_t value = parseMagnitude(stream, m_base);
        if (value > std::uint64_t(std::numeric_limits<T>::max()))
            overflow(__FILE__, __LINE__);
        m_target = static_cast<T>(value);
    }
}

// These instantiations match the extern template declarations, so the parse bodies exist only in
// this file.
template class integer<signed char>;
template class integer<short>;
template class integer<int>;
template class integer<long>;
template class integer<unsigned char>;
template class integer<unsigned short>;
template class integer<unsigned int>;
template class integer<unsigned long>;

void bytes::parse(InputStream& stream) const
{
    unsigned char* p = static_cast<unsigned char*>(m_buffer);
    std::size_t left = m_size;
    while (left != 0) {
        // read may return fewer bytes than asked, so the loop continues until all size bytes have
        // arrived; 0 means the input ended.
        const std::size_t n = stream.read(p, left);
        if (n == 0)
            prematureEof(__FILE__, __LINE__);
        p += n;
        left -= n;
    }
}

void fixed_string::parse(InputStream& stream) const
{
    m_target.clear();
    char chunk[4096];
    std::uint64_t left = m_length;
    while (left != 0) {
        const std::size_t n =
            stream.read(chunk, left < sizeof(chunk) ? static_cast<std::size_t>(left) : sizeof(chunk));
        if (n == 0)
            prematureEof(__FILE__, __LINE__);
        m_target.append(chunk, n);
        left -= n;
    }
}

void skip::parse(InputStream& stream) const
{
    unsigned char scratch[256];
    std::uint64_t left = m_count;
    while (left != 0) {
        // The scratch buffer is discarded; only the count matters.
        const std::size_t n =
            stream.read(scratch, left < sizeof(scratch) ? static_cast<std::size_t>(left) : sizeof(scratch));
        if (n == 0)
            prematureEof(__FILE__, __LINE__);
        left -= n;
    }
}

template <class T>
void be<T>::parse(InputStream& stream) const
{
    std::uint64_t value = 0;
    m_target = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        const int c = stream.get();
        if (c < 0)
            prematureEof(__FILE__, __LINE__);
        value = (value << 8) | static_cast<unsigned int>(c);
        // The target is written after each byte, so on premature EOF it holds what was read so
        // far. For example, bytes 01 02 into uint16_t give 0x0102 = 258.
        m_target = static_cast<T>(value);
    }
}

template class be<std::uint8_t>;
template class be<std::uint16_t>;
template class be<std::uint32_t>;
template class be<std::uint64_t>;
template class be<std::int32_t>;

template <class T>
void le<T>::parse(InputStream& stream) const
{
    std::uint64_t value = 0;
    m_target = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        const int c = stream.get();
        if (c < 0)
            prematureEof(__FILE__, __LINE__);
        // Byte i lands at bit 8 * i, so bytes 01 02 into uint16_t give 0x0201 = 513.
        value |= std::uint64_t(static_cast<unsigned int>(c)) << (8 * i);
        m_target = static_cast<T>(value);
    }
}

template class le<std::uint16_t>;
template class le<std::uint32_t>;

} // namespace input_shims
} // namespace io
} // namespace tamrix
