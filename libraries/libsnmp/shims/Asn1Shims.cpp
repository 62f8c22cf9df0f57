/*
 * Parses and prints the BER identifier octet and the definite length. Through limit, it charges
 * inner parsers against the length of their enclosing element.
 */
#include "libsnmp/shims/Asn1Shims.h"

#include "libdebug/Exception.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputStream.h"

namespace tamrix {
namespace snmp {
namespace shims {
namespace in {

int get(io::InputStream& stream)
{
    // A negative result marks the end of input.
    const int c = stream.get();
    if (c < 0)
        throw io::ParseFailed("Premature EOF", __FILE__, __LINE__);
    return c;
}

void asn1_tag::parse(io::InputStream& stream) const
{
    // Peeked rather than read, so a refused identifier leaves its byte in the stream. All five low
    // bits set is the high-tag-number form.
    const int c = stream.peek();
    if (c < 0)
        throw io::ParseFailed("Premature EOF", __FILE__, __LINE__);
    if ((c & 0x1F) == 0x1F)
        throw io::ParseFailed("ASN.1 tag unsupported", __FILE__, __LINE__);
    stream.get();
    m_target = static_cast<unsigned int>(c);
}

void asn1_length::parse(io::InputStream& stream) const
{
    const int first = get(stream);
    if (!(first & 0x80)) {
        m_target = static_cast<uint32_t>(first);
        return;
    }
    // In the long form, the low seven bits count the length octets: 0x82 0x01 0x2C gives two
    // octets and the length 300. A count of zero is the indefinite form, and more than four octets
    // could exceed 32 bits.
    const int count = first & 0x7F;
    if (count == 0)
        throw io::ParseFailed("ASN.1 length has zero bytes", __FILE__, __LINE__);
    if (count > 4)
        throw io::ParseFailed("ASN.1 length has too many bytes", __FILE__, __LINE__);
    uint32_t length = 0;
    for (int i = 0; i < count; ++i)
        length = (length << 8) | static_cast<uint32_t>(get(stream));
    m_target = length;
}

void limit::parse(io::InputStream& stream) const
{
    const int64_t start = stream.tell();
    m_inner.parse(stream);
    const int64_t consumed = stream.tell() - start;
    if (consumed < 0)
        throw debug::OutOfRangeException("numeric underflow", __FILE__, __LINE__);
    // When this check fails, the inner parser has already consumed its bytes. On success,
    // remaining shrinks by exactly what was read.
    if (static_cast<uint64_t>(consumed) > m_remaining)
        throw io::ParseFailed("SMIv2 value exceeds indicated length", __FILE__, __LINE__);
    m_remaining -= static_cast<uint32_t>(consumed);
}

} // namespace in

namespace out {

void asn1_tag::print(io::OutputStream& stream) const
{
    stream << static_cast<char>(m_value & 0xFF);
}

void asn1_length::print(io::OutputStream& stream) const
{
    if (m_value < 128) {
        stream << static_cast<char>(m_value);
        return;
    }
    // Finds the fewest octets that hold the value. For 300, 300 >> 8 is 1 and 300 >> 16 is 0, so
    // two octets follow 0x82.
    unsigned int count = 1;
    while (count < 4 && (m_value >> (8 * count)) != 0)
        ++count;
    stream << static_cast<char>(0x80 + count);
    for (unsigned int i = count; i > 0; --i)
        stream << static_cast<char>((m_value >> (8 * (i - 1))) & 0xFF);
}

} // namespace out
} // namespace shims
} // namespace snmp
} // namespace tamrix
