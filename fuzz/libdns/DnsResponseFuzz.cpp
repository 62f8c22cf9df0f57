// Fuzz target for the DNS answer parser: the input is a reply message as a
// name server might send it. It is parsed; when that succeeds, every record
// of a known type is decoded and the reply is stored into a set of answer
// caches as the client stores it. BadResponse is the expected failure;
// anything else escaping, or a record whose data lies outside the message,
// is a finding.
#include "libbase/Timestamp.h"
#include "libdns/BadResponse.h"
#include "libdns/DnsCacheSet.h"
#include "libdns/DnsResponse.h"

#include <cstddef>
#include <cstdint>
#include <vector>

using namespace tamrix;
using namespace tamrix::dns;

namespace {

void require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

template <class T>
void decode(const DnsRecord& record, const unsigned char* message, std::uint64_t size)
{
    T value;
    try {
        record.parseData(value, message, size);
    } catch (const BadResponse&) {
    }
}

void decodeAll(const std::vector<DnsRecord>& records, const unsigned char* message, std::uint64_t size)
{
    for (const DnsRecord& record : records) {
        require(record.m_data >= message && record.m_data + record.m_size <= message + size);
        switch (record.m_type) {
        case T_A:
            decode<A>(record, message, size);
            break;
        case T_NS:
            decode<Ns>(record, message, size);
            break;
        case T_CNAME:
            decode<Cname>(record, message, size);
            break;
        case T_SOA:
            decode<Soa>(record, message, size);
            break;
        case T_PTR:
            decode<Ptr>(record, message, size);
            break;
        case T_MX:
            decode<Mx>(record, message, size);
            break;
        case T_TXT:
            decode<Txt>(record, message, size);
            break;
        case T_AAAA:
            decode<AAAA>(record, message, size);
            break;
        default:
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // A non-null buffer also for the empty input.
    const std::vector<unsigned char> bytes(data, data + size);
    const unsigned char* const message = bytes.empty() ? reinterpret_cast<const unsigned char*>("") : bytes.data();
    DnsResponse response(message, size);
    try {
        response.parse();
    } catch (const BadResponse&) {
        return 0;
    }
    decodeAll(response.m_answers, message, size);
    decodeAll(response.m_authorities, message, size);
    decodeAll(response.m_additionals, message, size);

    DnsCacheSet caches(16);
    std::vector<A> addresses;
    void* const values = response.m_qtype == T_A ? &addresses : nullptr;
    try {
        const std::uint64_t count = caches.store(response, values, base::Timestamp(1000.0));
        require(count <= response.m_answers.size());
        require(values == nullptr || addresses.size() == count);
    } catch (const BadResponse&) {
    }
    return 0;
}
