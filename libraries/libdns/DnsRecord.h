// One resource record of a DNS message: its owner name, type, class and TTL
// as read, and where its data lies inside the message buffer (not copied:
// the record is valid only while that buffer lives). parse() reads the
// record header at a position; parseData<T>() decodes the data into one of
// the value types (A, AAAA, Mx, Txt, Cname, Ptr, Ns, Soa), which must fill
// the data exactly. Framing faults are BadResponse; decoding into a value
// type that does not match the record's type is an assertion failure.
#pragma once

#include "libdns/DnsValues.h"

#include <cstdint>
#include <string>

namespace tamrix {
namespace dns {

class DnsRecord {
public:
    DnsRecord();

    // Reads the record starting at position inside the message of size
    // bytes; returns the position after its data.
    const unsigned char* parse(const unsigned char* position, const unsigned char* message,
                               std::uint64_t size);

    // The message is passed again, since names in the data may point
    // anywhere into it.
    template <class T>
    void parseData(T& value, const unsigned char* message, std::uint64_t size) const;

    std::string m_name;
    std::uint16_t m_type;
    std::uint16_t m_class;
    // Signed as on the wire: a value with the top bit set reads negative.
    std::int32_t m_ttl;
    const unsigned char* m_data;
    std::uint16_t m_size;
};

template <>
void DnsRecord::parseData<A>(A& value, const unsigned char* message, std::uint64_t size) const;
template <>
void DnsRecord::parseData<AAAA>(AAAA& value, const unsigned char* message, std::uint64_t size) const;
template <>
void DnsRecord::parseData<Mx>(Mx& value, const unsigned char* message, std::uint64_t size) const;
template <>
void DnsRecord::parseData<Txt>(Txt& value, const unsigned char* message, std::uint64_t size) const;
template <>
void DnsRecord::parseData<Cname>(Cname& value, const unsigned char* message, std::uint64_t size) const;
template <>
void DnsRecord::parseData<Ptr>(Ptr& value, const unsigned char* message, std::uint64_t size) const;
template <>
void DnsRecord::parseData<Ns>(Ns& value, const unsigned char* message, std::uint64_t size) const;
template <>
void DnsRecord::parseData<Soa>(Soa& value, const unsigned char* message, std::uint64_t size) const;

} // namespace dns
} // namespace tamrix
