/*
 * Implements the general printers, and every one of them writes through bytes::print. Integers are
 * formatted into a local array filled from its end. Pointers and reals go through snprintf into
 * fixed arrays and are cut to fit. align gathers its content in a Buffer through its own stream,
 * then pads or cuts it when printed.
 */
#include "libio/OutputShims.h"

#include "libdebug/Assert.h"

#include <algorithm>
#include <cstdio>

namespace tamrix {
namespace io {
namespace output_shims {

namespace {

const char INT_DIGITS_LOWER[] = "0123456789abcdefghijklmnopqrstuvwxyz";
const char INT_DIGITS_UPPER[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// Writes the fill from a 64-byte block, so a count of 150 goes out as 64, 64 and 22 bytes with no
// allocation.
void writeFill(OutputStream& stream, char fill, std::uint64_t count)
{
    char block[64];
    std::fill(block, block + sizeof(block), fill);
    while (count != 0) {
        const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(count, sizeof(block)));
        bytes(block, n).print(stream);
        count -= n;
    }
}

} // namespace

void ch::print(OutputStream& stream) const
{
    bytes(&m_char, 1).print(stream);
}

void str::print(OutputStream& stream) const
{
    bytes(m_text.data(), m_text.size()).print(stream);
}

void bytes::print(OutputStream& stream) const
{
    const unsigned char* data = static_cast<const unsigned char*>(m_data);
    std::size_t size = m_size;
    // stream.write may take fewer bytes than offered, so the loop advances by what it took until
    // all are written.
    while (size != 0) {
        const std::size_t n = stream.write(data, size);
        data += n;
        size -= n;
    }
}

void pointer::print(OutputStream& stream) const
{
    char text[32];
    const int n = std::snprintf(text, sizeof(text), "%p", m_value);
    // n is the length snprintf wanted, which may exceed the array, so it is cut to the array minus
    // its NUL.
    if (n > 0)
        bytes(text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof(text) - 1)).print(stream);
}

void unsigned_int::print(OutputStream& stream) const
{
    // The table holds 36 digits plus the NUL, so the check allows bases 2 to 36.
    TAMRIX_ASSERT(m_base > 1 && m_base < sizeof(INT_DIGITS_LOWER));
    const char* digits = (m_flags & FORMAT_UPPERCASE) ? INT_DIGITS_UPPER : INT_DIGITS_LOWER;

    // 64 binary digits and a sign, filled from the end.
    char text[65];
    char* end = text + sizeof(text);
    char* p = end;
    std::uint64_t value = m_value;
    // The do-while writes at least one digit, so 0 prints "0"; 255 in base 16 is written backwards
    // as "f", "f".
    do {
        *--p = digits[value % m_base];
        value /= m_base;
    } while (value != 0);
    if (m_flags & FORMAT_SIGN)
        *--p = '+';
    bytes(p, static_cast<std::size_t>(end - p)).print(stream);
}

void integer::print(OutputStream& stream) const
{
    std::uint64_t magnitude = static_cast<std::uint64_t>(m_value);
    if (m_value < 0) {
        ch('-').print(stream);
        // Negates in unsigned arithmetic, so INT64_MIN gives 9223372036854775808 without signed
        // overflow.
        magnitude = ~magnitude + 1;
    } else if (m_flags & FORMAT_SIGN) {
        ch('+').print(stream);
    }
    // The sign is already printed here, so FORMAT_SIGN is cleared to keep unsigned_int from adding
    // a "+".
    unsigned_int(magnitude, m_base, m_flags & ~std::uint32_t(FORMAT_SIGN)).print(stream);
}

void real::print(OutputStream& stream) const
{
    // The longest format, "%+.*E", takes 6 characters plus the NUL.
    char format[8];
    char* f = format;
    *f++ = '%';
    if (m_flags & FORMAT_SIGN)
        *f++ = '+';
    *f++ = '.';
    *f++ = '*';
    const bool upper = (m_flags & FORMAT_UPPERCASE) != 0;
    if (m_flags & FORMAT_SCIENTIFIC)
        *f++ = upper ? 'E' : 'e';
    else
        *f++ = upper ? 'F' : 'f';
    *f = 0;

    char text[25];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The "*" precision must be passed as an int.
    const int n = std::snprintf(text, sizeof(text), format, static_cast<int>(m_precision), m_value);
#pragma GCC diagnostic pop
    if (n > 0)
        bytes(text, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof(text) - 1)).print(stream);
}

align::align(std::uint64_t width, std::uint64_t maximumWidth, Alignment alignment, char fill)
    : m_width(width),
      m_maximumWidth(maximumWidth),
      m_alignment(alignment),
      m_fill(fill),
      m_buffer(OPEN_WRITE),
      m_stream(m_buffer, width != 0 ? static_cast<std::size_t>(width) : 32)
{
}

align::align(std::uint64_t width, Alignment alignment, char fill) : align(width, 0, alignment, fill)
{
}

align::~align() = default;

void align::print(OutputStream& stream) const
{
    // Content still held in the stream would be missing from m_buffer without this flush.
    m_stream.flush();
    const char* content = static_cast<const char*>(m_buffer.data());
    const std::uint64_t size = m_buffer.size();

    std::uint64_t first = 0;
    std::uint64_t kept = size;
    // Size 10 with a maximum of 4 keeps bytes 0 to 3 for left, 3 to 6 for center and 6 to 9 for
    // right.
    if (m_maximumWidth != 0 && m_maximumWidth < size) {
        kept = m_maximumWidth;
        switch (m_alignment) {
        case ALIGN_LEFT:
            break;
        case ALIGN_CENTER:
            first = (size - m_maximumWidth) / 2;
            break;
        case ALIGN_RIGHT:
            first = size - m_maximumWidth;
            break;
        default:
            TAMRIX_FAIL("unknown alignment: %d", static_cast<int>(m_alignment));
        }
    }

    std::uint64_t left = 0;
    std::uint64_t right = 0;
    // Width 7 with 4 content bytes centred gives 1 fill byte on the left and 2 on the right.
    if (size < m_width) {
        const std::uint64_t missing = m_width - size;
        switch (m_alignment) {
        case ALIGN_LEFT:
            right = missing;
            break;
        case ALIGN_CENTER:
            left = missing / 2;
            right = missing - left;
            break;
        case ALIGN_RIGHT:
            left = missing;
            break;
        default:
            TAMRIX_FAIL("unknown alignment: %d", static_cast<int>(m_alignment));
        }
    }

    writeFill(stream, m_fill, left);
    bytes(content + first, static_cast<std::size_t>(kept)).print(stream);
    writeFill(stream, m_fill, right);
}

template <class T>
void be<T>::print(OutputStream& stream) const
{
    // The bytes are filled from the last one, so a 16-bit 0x1234 prints as 0x12 then 0x34.
    unsigned char data[sizeof(T)];
    T value = m_value;
    for (std::size_t i = sizeof(T); i != 0; --i) {
        data[i - 1] = static_cast<unsigned char>(value & 0xff);
        value = static_cast<T>(value >> 8);
    }
    bytes(data, sizeof(data)).print(stream);
}

// These definitions serve the extern template declarations of the header.
template class be<std::uint8_t>;
template class be<std::uint16_t>;
template class be<std::uint32_t>;
template class be<std::uint64_t>;

void flush_shim::print(OutputStream& stream) const
{
    stream.flush();
}

// The one instance that callers print to flush a stream.
const flush_shim flush{};

} // namespace output_shims
} // namespace io
} // namespace tamrix
