// A DNS answer message split into its question and its answer, authority
// and additional records. Given the message bytes (owned by the caller, who
// keeps them alive while the response and its records are used); parse()
// reads the header counts, the one question and every counted record, and
// the records must use up the message exactly. ID, flags and response code
// are not looked at. Every framing fault is BadResponse; a null buffer is an
// assertion failure. A response whose parse() threw is not to be used.
#pragma once

#include "libdns/DnsRecord.h"

#include <cstdint>
#include <string>
#include <vector>

namespace tamrix {
namespace dns {

class DnsResponse {
public:
    DnsResponse(const unsigned char* buffer, std::uint64_t size);
    DnsResponse(const DnsResponse&) = delete;
    DnsResponse& operator=(const DnsResponse&) = delete;

    void parse();

    const unsigned char* m_buffer;
    std::uint64_t m_size;
    std::string m_qname;
    std::uint16_t m_qtype;
    std::uint16_t m_qclass;
    std::vector<DnsRecord> m_answers;
    std::vector<DnsRecord> m_authorities;
    std::vector<DnsRecord> m_additionals;
};

} // namespace dns
} // namespace tamrix
