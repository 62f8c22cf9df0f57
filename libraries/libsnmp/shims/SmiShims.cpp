/*
 * Encodes and decodes the SMIv2 base types as BER identifier octets and as length plus contents. A
 * parser reads the length through the ASN.1 shim and then consumes exactly that many contents
 * octets. A printer works out the shortest contents first, so it can write the length before them.
 * Signed and unsigned integers use one pattern: peek at the sign, then check for overflow before
 * each octet is shifted in. Object identifiers fold their first two arcs into one base-128
 * sub-identifier in both directions.
 */
#include "libsnmp/shims/SmiShims.h"

#include "libdebug/Assert.h"
#include "libio/InputShims.h"
#include "libio/InputStream.h"
#include "libio/IoException.h"
#include "libio/OutputShims.h"
#include "libio/OutputStream.h"
#include "libsnmp/shims/Asn1Shims.h"

namespace tamrix {
namespace snmp {
namespace shims {

unsigned int toAsn1Tag(data::SmiType type)
{
    switch (type) {
    case data::SMI_NULL:
        return 0x05;
    case data::SMI_INTEGER32:
        return 0x02;
    case data::SMI_UNSIGNED32:
        return 0x42;
    case data::SMI_COUNTER32:
        return 0x41;
    case data::SMI_COUNTER64:
        return 0x46;
    case data::SMI_TIMETICKS:
        return 0x43;
    case data::SMI_IPADDRESS:
        return 0x40;
    case data::SMI_OBJECT_ID:
        return 0x06;
    case data::SMI_OCTET_STRING:
        return 0x04;
    case data::SMI_OPAQUE:
        return 0x44;
    case data::SMI_SEQUENCE:
        return 0x30;
    }
    // Reached only for a value outside the enumeration, so a bad type is an assertion failure
    // rather than a parse failure.
    TAMRIX_FAIL("invalid SMIv2 type");
}

// Inverse of toAsn1Tag for the same eleven octets; any other octet, including the context tags
// 0x80 to 0x82, is a parse failure.
data::SmiType toSmiType(unsigned int octet)
{
    switch (octet) {
    case 0x02:
        return data::SMI_INTEGER32;
    case 0x04:
        return data::SMI_OCTET_STRING;
    case 0x05:
        return data::SMI_NULL;
    case 0x06:
        return data::SMI_OBJECT_ID;
    case 0x30:
        return data::SMI_SEQUENCE;
    case 0x40:
        return data::SMI_IPADDRESS;
    case 0x41:
        return data::SMI_COUNTER32;
    case 0x42:
        return data::SMI_UNSIGNED32;
    case 0x43:
        return data::SMI_TIMETICKS;
    case 0x44:
        return data::SMI_OPAQUE;
    case 0x46:
        return data::SMI_COUNTER64;
    default:
        throw io::ParseFailed("SMIv2 type unsupported", __FILE__, __LINE__);
    }
}

namespace {

[[noreturn]] void fail(const char* text, unsigned int line)
{
    throw io::ParseFailed(text, __FILE__, line);
}

// The sign of the contents: the top bit of the first octet, not consumed.
bool negativeContents(io::InputStream& stream)
{
    // The octet is peeked and not read, so the loop that follows still gets it; a negative peek
    // means the stream has ended.
    const int first = stream.peek();
    if (first < 0)
        fail("Premature EOF", __LINE__);
    return (first & 0x80) != 0;
}

// The generic unsigned reader of width octets: a negative number of at most
// width octets gives its bit pattern; a non-negative one may carry leading
// zero octets but must fit width octets.
uint64_t readUnsigned(io::InputStream& stream, unsigned int width)
{
    uint32_t length = 0;
    stream >> in::asn1_length(length);
    // Zero-length contents read as 0 and consume nothing more.
    if (length == 0)
        return 0;
    const bool negative = negativeContents(stream);
    // Negative contents are taken as a bit pattern only up to width octets, since sign-extension
    // octets are not dropped the way leading zeros are.
    if (negative && length > width)
        fail("SMIv2 unsigned integer overflow", __LINE__);
    // The largest value that can take one more octet and still fit width octets. For width 4 this
    // is 0xFFFFFF, so 00 FF FF FF FF passes, while 01 00 00 00 00 fails before its last octet.
    const uint64_t before = (uint64_t(1) << (8 * width - 8)) - 1;
    // Negative contents start from all ones so the result is sign-extended; FF FE with width 4
    // ends as 0xFFFFFFFE after the mask.
    uint64_t value = negative ? ~uint64_t(0) : 0;
    for (uint32_t i = 0; i < length; ++i) {
        if (!negative && value > before)
            fail("SMIv2 unsigned integer overflow", __LINE__);
        value = (value << 8) | static_cast<uint64_t>(in::get(stream));
    }
    // The mask is skipped for width 8, where a shift by 64 would be undefined and there are no
    // bits above the width.
    if (width < 8)
        value &= (uint64_t(1) << (8 * width)) - 1;
    return value;
}

// The shortest form of width octets: leading zero octets dropped, one zero
// octet put back when the top bit would read as a sign.
void writeUnsigned(io::OutputStream& stream, uint64_t value, unsigned int width)
{
    // Leading zero octets are dropped, but at least one octet is kept, so 0 is written as the
    // single octet 00.
    unsigned int count = width;
    while (count > 1 && ((value >> (8 * (count - 1))) & 0xFF) == 0)
        --count;
    // A top octet with its high bit set would read back as negative, so a zero octet goes in
    // front: 0x80 becomes length 2 with contents 00 80.
    const bool pad = ((value >> (8 * (count - 1))) & 0x80) != 0;
    stream << out::asn1_length(count + (pad ? 1 : 0));
    if (pad)
        stream << '\0';
    for (unsigned int i = count; i > 0; --i)
        stream << static_cast<char>((value >> (8 * (i - 1))) & 0xFF);
}

} // namespace

namespace in {

void smi_type::parse(io::InputStream& stream) const
{
    unsigned int tag = 0;
    stream >> asn1_tag(tag);
    m_target = toSmiType(tag);
}

void require_smi_type::parse(io::InputStream& stream) const
{
    data::SmiType type = data::SMI_NULL;
    stream >> smi_type(type);
    if (type != m_expected)
        throw io::ParseFailed("SMIv2 " + data::toString(m_expected) + " expected", __FILE__, __LINE__);
}

void smi_null::parse(io::InputStream& stream) const
{
    uint32_t length = 0;
    stream >> asn1_length(length);
    if (length != 0)
        fail("SMIv2 null with nonzero length", __LINE__);
}

void smi_integer32::parse(io::InputStream& stream) const
{
    uint32_t length = 0;
    stream >> asn1_length(length);
    if (length == 0) {
        m_target = 0;
        return;
    }
    const bool negative = negativeContents(stream);
    if (negative && length > 4)
        fail("SMIv2 integer overflow", __LINE__);
    // Starting from all ones sign-extends short negatives: FF 7F gives 0xFFFFFF7F, which is -129.
    uint32_t value = negative ? 0xFFFFFFFFu : 0;
    for (uint32_t i = 0; i < length; ++i) {
        // Checking against 0x7FFFFF before the shift keeps non-negative results at or below
        // 0x7FFFFFFF, so the cast below never turns them negative.
        if (!negative && value > 0x7FFFFFu)
            fail("SMIv2 integer overflow", __LINE__);
        value = (value << 8) | static_cast<uint32_t>(get(stream));
    }
    m_target = static_cast<int32_t>(value);
}

void smi_unsigned32::parse(io::InputStream& stream) const
{
    m_target = static_cast<uint32_t>(readUnsigned(stream, 4));
}

void smi_unsigned64::parse(io::InputStream& stream) const
{
    m_target = readUnsigned(stream, 8);
}

void smi_octet_string::parse(io::InputStream& stream) const
{
    uint32_t length = 0;
    stream >> asn1_length(length);
    // Checked before the resize, so an oversized length fails without allocating.
    if (length > data::SMI_OCTET_STRING_MAX)
        fail("SMIv2 octet string has too many bytes", __LINE__);
    m_target.resize(length);
    if (length)
        stream >> io::input_shims::bytes(m_target.data(), length);
}

void smi_object_id::parse(io::InputStream& stream) const
{
    uint32_t length = 0;
    stream >> asn1_length(length);
    // Cleared up front, so the target is empty for a length of 0 and after any failure; it takes
    // the new arcs only through the swap at the end.
    m_target.clear();
    if (length == 0)
        return;
    data::ObjectId id;
    id.push_back(0); // the first arc, split off the first sub-identifier below
    uint32_t value = 0;
    bool open = false;
    for (uint32_t i = 0; i < length; ++i) {
        // 0x1FFFFFF * 128 + 127 is 0xFFFFFFFF, so one more 7-bit group cannot wrap.
        if (value > 0x1FFFFFFu)
            fail("SMIv2 object id overflow", __LINE__);
        const int octet = get(stream);
        value = value * 128 + static_cast<uint32_t>(octet & 0x7F);
        open = (octet & 0x80) != 0;
        if (!open) {
            // The placeholder counts toward the limit, so the limit applies to the number of arcs
            // after the first sub-identifier is split.
            if (id.size() >= data::SMI_OBJECT_ID_MAX)
                fail("SMIv2 object id too long", __LINE__);
            id.push_back(value);
            value = 0;
        }
    }
    // A last octet with its continuation bit still set means the sub-identifier is cut off.
    if (open)
        fail("SMIv2 object id invalid", __LINE__);
    // The first sub-identifier is 40 * x + y, with x capped at 2: 43 gives 1.3 and 1079 gives
    // 2.999. Here id[1] exists, because the length was nonzero and nothing was left open.
    const unsigned int first = id[1] / 40 > 2 ? 2 : id[1] / 40;
    id[0] = first;
    id[1] -= 40 * first;
    m_target.swap(id);
}

} // namespace in

namespace out {

void smi_type::print(io::OutputStream& stream) const
{
    stream << asn1_tag(toAsn1Tag(m_type));
}

void smi_null::print(io::OutputStream& stream) const
{
    stream << asn1_length(0);
}

void smi_integer32::print(io::OutputStream& stream) const
{
    const int64_t value = m_value;
    unsigned int count = 4;
    while (count > 1) {
        // This keeps the top octet plus the high bit of the next octet. If those nine bits are all
        // zeros or all ones, the top octet only repeats the sign and is dropped. So 127 gives 7F,
        // 128 gives 00 80, -128 gives 80 and -129 gives FF 7F.
        const int64_t top = value >> (8 * (count - 1) - 1);
        if (top != 0 && top != -1)
            break;
        --count;
    }
    stream << asn1_length(count);
    for (unsigned int i = count; i > 0; --i)
        stream << static_cast<char>((static_cast<uint32_t>(m_value) >> (8 * (i - 1))) & 0xFF);
}

void smi_unsigned32::print(io::OutputStream& stream) const
{
    writeUnsigned(stream, m_value, 4);
}

void smi_unsigned64::print(io::OutputStream& stream) const
{
    writeUnsigned(stream, m_value, 8);
}

void smi_octet_string::print(io::OutputStream& stream) const
{
    // Checked before anything is written, so a refused string leaves the stream untouched.
    if (m_size > data::SMI_OCTET_STRING_MAX)
        throw debug::InvalidArgumentException("SMIv2 octet string too long", __FILE__, __LINE__);
    stream << asn1_length(static_cast<uint32_t>(m_size));
    if (m_size)
        stream << io::output_shims::bytes(m_data, m_size);
}

namespace {

// Counts the 7-bit groups, at least one, so 0 takes one octet and 1079 takes two.
unsigned int base128Octets(uint32_t value)
{
    unsigned int count = 1;
    while (value >>= 7)
        ++count;
    return count;
}

// Writes the most significant group first, with 0x80 set on all groups but the last: 1079 becomes
// 88 37.
void writeBase128(io::OutputStream& stream, uint32_t value)
{
    for (unsigned int i = base128Octets(value); i > 0; --i) {
        const unsigned int group = (value >> (7 * (i - 1))) & 0x7F;
        stream << static_cast<char>(i > 1 ? group | 0x80 : group);
    }
}

} // namespace

void smi_object_id::print(io::OutputStream& stream) const
{
    if (m_id.size() < data::SMI_OBJECT_ID_MIN)
        throw debug::InvalidArgumentException("SMIv2 object id too short", __FILE__, __LINE__);
    if (m_id.size() > data::SMI_OBJECT_ID_MAX)
        throw debug::InvalidArgumentException("SMIv2 object id too long", __FILE__, __LINE__);
    const unsigned int x = m_id[0];
    const unsigned int y = m_id[1];
    // These bounds keep 40 * x + y within uint32: y may exceed 39 only under arc 2, and 4294967215
    // is 0xFFFFFFFF minus 80.
    if (x > 2 || (x < 2 && y > 39) || (x == 2 && y > 4294967215u))
        throw debug::InvalidArgumentException("SMIv2 object id invalid", __FILE__, __LINE__);
    const uint32_t first = 40 * x + y;
    // The length precedes the contents, so it is summed first: 1.3.6 gives 43 and then 6, written
    // as 2B 06.
    uint32_t length = base128Octets(first);
    for (std::size_t i = 2; i < m_id.size(); ++i)
        length += base128Octets(m_id[i]);
    stream << asn1_length(length);
    writeBase128(stream, first);
    for (std::size_t i = 2; i < m_id.size(); ++i)
        writeBase128(stream, m_id[i]);
}

} // namespace out
} // namespace shims
} // namespace snmp
} // namespace tamrix
