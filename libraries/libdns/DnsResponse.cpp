#include "libdns/DnsResponse.h"

#include "libdebug/Assert.h"
#include "libdns/BadResponse.h"
#include "libdns/DnsField.h"

#include <algorithm>

namespace tamrix {
namespace dns {

namespace {

const std::uint64_t HEADER_SIZE = 12;
// The least a record takes: the root name and the fixed fields.
const std::uint64_t MIN_RECORD_SIZE = 11;

// Reads count records into the list. Room is reserved for the count, but
// never for more records than the rest of the message could hold, so a
// forged count costs no memory.
const unsigned char* parseSection(const unsigned char* position, unsigned short count,
                                  const unsigned char* message, std::uint64_t size,
                                  std::vector<DnsRecord>& records)
{
    const std::uint64_t left = static_cast<std::uint64_t>(message + size - position);
    records.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(count, left / MIN_RECORD_SIZE)));
    for (unsigned int i = 0; i < count; ++i) {
        records.emplace_back();
        position = records.back().parse(position, message, size);
    }
    return position;
}

} // namespace

DnsResponse::DnsResponse(const unsigned char* buffer, std::uint64_t size)
    : m_buffer(buffer), m_size(size), m_qtype(0), m_qclass(0)
{
    TAMRIX_ASSERT(m_buffer != 0);
}

void DnsResponse::parse()
{
    if (m_size < HEADER_SIZE)
        throw BadResponse(__FILE__, __LINE__);
    const unsigned char* const end = m_buffer + m_size;
    unsigned short questions = 0;
    unsigned short answers = 0;
    unsigned short authorities = 0;
    unsigned short additionals = 0;
    parseField(m_buffer + 4, end, m_buffer, m_size, &questions);
    parseField(m_buffer + 6, end, m_buffer, m_size, &answers);
    parseField(m_buffer + 8, end, m_buffer, m_size, &authorities);
    parseField(m_buffer + 10, end, m_buffer, m_size, &additionals);
    if (questions != 1)
        throw BadResponse(__FILE__, __LINE__);

    const unsigned char* position = m_buffer + HEADER_SIZE;
    position = parseField(position, end, m_buffer, m_size, &m_qname);
    unsigned short type = 0;
    unsigned short klass = 0;
    position = parseField(position, end, m_buffer, m_size, &type);
    position = parseField(position, end, m_buffer, m_size, &klass);
    m_qtype = type;
    m_qclass = klass;

    position = parseSection(position, answers, m_buffer, m_size, m_answers);
    position = parseSection(position, authorities, m_buffer, m_size, m_authorities);
    position = parseSection(position, additionals, m_buffer, m_size, m_additionals);
    if (position != end)
        throw BadResponse(__FILE__, __LINE__);
}

} // namespace dns
} // namespace tamrix
