/*
 * Reads one resource record out of a DNS message buffer and decodes its data into typed values.
 * parse() walks the owner name and the ten fixed bytes, records where the data starts and how long
 * it is, and returns the position after it, so calls can be chained across a section. Each
 * parseData specialisation checks the record's type and decodes only within the m_size bytes at
 * m_data. It passes the whole message along for names in the data, and rejects data that its
 * fields do not consume exactly.
 */
#include "libdns/DnsRecord.h"

#include "libdebug/Assert.h"
#include "libdns/BadResponse.h"
#include "libdns/DnsField.h"

namespace tamrix {
namespace dns {

namespace {

// The size of TYPE, CLASS, TTL and RDLENGTH.
const std::uint64_t FIXED_FIELDS = 10;

// The decoded fields must end exactly where the data ends.
void checkEnd(const unsigned char* position, const unsigned char* end)
{
    // For example, an RDLENGTH of 6 whose fields take 4 bytes leaves position two bytes before
    // end, and the record is rejected.
    if (position != end)
        throw BadResponse(__FILE__, __LINE__);
}

} // namespace

DnsRecord::DnsRecord() : m_type(0), m_class(0), m_ttl(0), m_data(nullptr), m_size(0)
{
}

const unsigned char* DnsRecord::parse(const unsigned char* position, const unsigned char* message,
                                      std::uint64_t size)
{
    const unsigned char* const end = message + size;
    position = parseField(position, end, message, size, &m_name);
    // Checked before the four reads, so a header cut short fails here before any fixed field is
    // read.
    if (static_cast<std::uint64_t>(end - position) < FIXED_FIELDS)
        throw BadResponse(__FILE__, __LINE__);
    unsigned short type = 0;
    unsigned short klass = 0;
    unsigned int ttl = 0;
    unsigned short length = 0;
    position = parseField(position, end, message, size, &type);
    position = parseField(position, end, message, size, &klass);
    position = parseField(position, end, message, size, &ttl);
    position = parseField(position, end, message, size, &length);
    m_type = type;
    m_class = klass;
    m_ttl = static_cast<std::int32_t>(ttl);
    m_size = length;
    m_data = position;
    // RDLENGTH must fit in the bytes left. With 3 bytes left after the header, a length of 4
    // throws, while a length of 3 returns end.
    if (length > static_cast<std::uint64_t>(end - position))
        throw BadResponse(__FILE__, __LINE__);
    // The next record, if any, begins right after this one's data.
    return position + length;
}

template <>
void DnsRecord::parseData<A>(A& value, const unsigned char* message, std::uint64_t size) const
{
    // Each specialisation asserts its own type, so decoding, say, an MX record as A fails instead
    // of misreading its bytes.
    TAMRIX_ASSERT(m_type == T_A);
    checkEnd(parseField(m_data, m_data + m_size, message, size, &value.address), m_data + m_size);
}

template <>
void DnsRecord::parseData<AAAA>(AAAA& value, const unsigned char* message, std::uint64_t size) const
{
    TAMRIX_ASSERT(m_type == T_AAAA);
    checkEnd(parseField(m_data, m_data + m_size, message, size, &value.address), m_data + m_size);
}

template <>
void DnsRecord::parseData<Mx>(Mx& value, const unsigned char* message, std::uint64_t size) const
{
    TAMRIX_ASSERT(m_type == T_MX);
    // Only the data span bounds the reads here; the message is passed for names inside it.
    const unsigned char* const end = m_data + m_size;
    unsigned short preference = 0;
    const unsigned char* position = parseField(m_data, end, message, size, &preference);
    value.preference = preference;
    checkEnd(parseField(position, end, message, size, &value.exchange), end);
}

template <>
void DnsRecord::parseData<Txt>(Txt& value, const unsigned char* message, std::uint64_t size) const
{
    TAMRIX_ASSERT(m_type == T_TXT);
    checkEnd(parseField(m_data, m_data + m_size, message, size, &value.strings), m_data + m_size);
}

template <>
void DnsRecord::parseData<Cname>(Cname& value, const unsigned char* message, std::uint64_t size) const
{
    TAMRIX_ASSERT(m_type == T_CNAME);
    checkEnd(parseField(m_data, m_data + m_size, message, size, &value.name), m_data + m_size);
}

template <>
void DnsRecord::parseData<Ptr>(Ptr& value, const unsigned char* message, std::uint64_t size) const
{
    TAMRIX_ASSERT(m_type == T_PTR);
    checkEnd(parseField(m_data, m_data + m_size, message, size, &value.name), m_data + m_size);
}

template <>
void DnsRecord::parseData<Ns>(Ns& value, const unsigned char* message, std::uint64_t size) const
{
    TAMRIX_ASSERT(m_type == T_NS);
    checkEnd(parseField(m_data, m_data + m_size, message, size, &value.name), m_data + m_size);
}

template <>
void DnsRecord::parseData<Soa>(Soa& value, const unsigned char* message, std::uint64_t size) const
{
    TAMRIX_ASSERT(m_type == T_SOA);
    const unsigned char* const end = m_data + m_size;
    const unsigned char* position = parseField(m_data, end, message, size, &value.mname);
    position = parseField(position, end, message, size, &value.rname);
    // The five 32-bit numbers follow the two names in wire order; the pointer array lets one loop
    // read them in that order.
    unsigned int* const numbers[] = {&value.serial, &value.refresh, &value.retry, &value.expire,
                                     &value.minimum};
    for (unsigned int* number : numbers)
        position = parseField(position, end, message, size, number);
    // Checked once after all seven fields, so a stray byte after minimum throws.
    checkEnd(position, end);
}

} // namespace dns
} // namespace tamrix
